// A user answering the two dialogs of a save: the save dialog gets a folder
// and Save; the progress dialog is acknowledged once its copy has finished
// or, after a report, closed by its close box.
#pragma once

#include <functional>
#include <string>

#include "dialogs/savef.h"
#include "dialogs/saveprogf.h"
#include "tests/support/forms_support.h"

namespace testsupport {

// Puts `folder` in the save dialog and presses Save, once the dialog is up.
inline void AnswerSaveForm(const std::u16string& folder, int timeoutMs)
{
    WhenModalIs([](forms::TForm& modal) { return dynamic_cast<dialogs::TSaveForm*>(&modal) != nullptr; },
                [folder](forms::TForm& save) {
                    Get<forms::TEdit>(save, u"FolderEd").SetText(folder);
                    forms::testdriver::Click(Get<forms::TButton>(save, u"SaveBtn"));
                },
                timeoutMs);
}

// Closes the progress dialog once its button reads "&Ok" (pressed) or
// `reported` says a report came (closed by its close box); `buttonAtClose`
// gets the button's caption at that moment.
inline void CloseProgressWhenDone(std::function<bool()> reported, std::u16string& buttonAtClose, int timeoutMs)
{
    namespace td = forms::testdriver;
    WhenModalIs(
        [reported](forms::TForm& modal) {
            return dynamic_cast<dialogs::TSaveProgForm*>(&modal) &&
                   (td::Caption(Get<forms::TButton>(modal, u"CancelBtn")) == u"&Ok" || reported());
        },
        [&buttonAtClose](forms::TForm& progress) {
            auto& button = Get<forms::TButton>(progress, u"CancelBtn");
            buttonAtClose = td::Caption(button);
            if (buttonAtClose == u"&Ok")
                td::Click(button);
            else
                td::CloseBox(progress);
        },
        timeoutMs);
}

} // namespace testsupport
