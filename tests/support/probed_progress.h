// The progress dialog with a probe that runs between the copy's steps:
// each time the copy lets messages through, as a message posted to the
// dialog. The probe sees the dialog as the user would at that moment.
#pragma once

#include <functional>

#include "dialogs/saveprogf.h"

namespace testsupport {

class ProbedProgForm : public dialogs::TSaveProgForm {
public:
    static constexpr UINT WM_PROBE = 0x8501;

    // `probe` runs until it returns false; it starts with the dialog's loop.
    explicit ProbedProgForm(std::function<bool(ProbedProgForm&)> probe)
        : dialogs::TSaveProgForm(nullptr), probe_(std::move(probe))
    {
        PostMessage(WM_PROBE);
    }

protected:
    void WndProc(forms::TMessage& message) override
    {
        if (message.Msg != WM_PROBE) {
            dialogs::TSaveProgForm::WndProc(message);
            return;
        }
        if (probe_ && probe_(*this))
            PostMessage(WM_PROBE);
    }

private:
    std::function<bool(ProbedProgForm&)> probe_;
};

} // namespace testsupport
