// TSaveProgForm: copies a listed number of bytes from a stream to a file
// while a bar shows the percentage done; "&Cancel" stops the copy, and
// turns into "&Ok" once every byte is on the destination. A call that
// does not answer for a few seconds is named in the title bar; a copy
// that fails shows that it stopped, "&Close" on its button.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/streamcopy.h"
#include "platform/forms/form.h"

namespace dialogs {

// Posted by the dialog to itself once it shows; starts the copy.
constexpr UINT WM_STARTCOPY = 0x8500;

class TSaveProgForm : public forms::TForm, private TCopyEvents {
public:
    explicit TSaveProgForm(forms::TForm* owner);

    void Setup(const std::u16string& srcPath, const std::u16string& dstPath, std::int64_t size);

protected:
    void FormShow() override;
    void WndProc(forms::TMessage& message) override;

private:
    void CancelBtnClick(forms::TControl* Sender);
    void WMStartCopy(forms::TMessage& message);

    void LetMessagesThrough() override;
    bool CancelRequested() const override { return FCancel; }
    void ShowPercent(int percent) override;
    void ShowWaiting(TCopySide side) override;
    void ShowStopped();

    forms::TProgressBar& ProgBar;
    forms::TButton& CancelBtn;

    std::u16string FSrcPath;
    std::u16string FDstPath;
    std::int64_t FSize = 0;
    bool FDone = false;
    bool FCancel = false;
    bool FStartPending = false;
    bool FCopying = false;
};

// Creates the dialog owned by `owner`, copies `size` bytes from `srcPath`
// to `dstPath` while it shows, and destroys it when it closes.
void ShowSaveProgForm(forms::TForm* owner, const std::u16string& srcPath, const std::u16string& dstPath,
                      std::int64_t size);

} // namespace dialogs
