#include "dialogs/saveprogf.h"

#include "dialogs/saveprogf_form.h"
#include "platform/forms/application.h"

namespace dialogs {

TSaveProgForm::TSaveProgForm(forms::TForm* owner)
    : forms::TForm(SaveProgFormDefinition, owner),
      ProgBar(Control<forms::TProgressBar>(u"ProgBar")),
      CancelBtn(Control<forms::TButton>(u"CancelBtn"))
{
    CancelBtn.OnClick = [this](forms::TControl* sender) { CancelBtnClick(sender); };
}

// Call before ShowModal: without FStartPending set, showing the dialog starts no copy.
void TSaveProgForm::Setup(const std::u16string& srcPath, const std::u16string& dstPath, std::int64_t size)
{
    FSrcPath = srcPath;
    FDstPath = dstPath;
    FSize = size;
    FStartPending = true;
    FCancel = false;
    FDone = false;
}

void TSaveProgForm::FormShow()
{
    if (!FStartPending)
        return;
    // Cleared before posting, so a second show does not start the copy again.
    FStartPending = false;
    PostMessage(WM_STARTCOPY);
}

void TSaveProgForm::WndProc(forms::TMessage& message)
{
    if (message.Msg == WM_STARTCOPY)
        WMStartCopy(message);
    else
        forms::TForm::WndProc(message);
}

// A copy that fails raises out of here to the default report; the dialog
// then shows that it stopped, and its button closes it.
void TSaveProgForm::WMStartCopy(forms::TMessage&)
{
    FCopying = true;
    try {
        CopyStream(FSrcPath, FDstPath, FSize, *this);
    } catch (...) {
        FCopying = false;
        ShowStopped();
        throw;
    }
    FCopying = false;
    if (FCancel) {
        SetModalResult(forms::mrCancel);
        return;
    }
    FDone = true;
    CancelBtn.SetCaption(u"&Ok");
}

void TSaveProgForm::CancelBtnClick(forms::TControl*)
{
    if (FDone) {
        SetModalResult(forms::mrOk);
        return;
    }
    // CopyStream tests this before its next chunk, so a running copy ends first and WMStartCopy
    // then closes the dialog.
    FCancel = true;
    // With no copy running (it failed), nothing would see the request.
    if (!FCopying)
        SetModalResult(forms::mrCancel);
}

void TSaveProgForm::LetMessagesThrough() { forms::TApplication::ProcessMessages(); }

void TSaveProgForm::ShowWaiting(TCopySide side)
{
    switch (side) {
    case TCopySide::Source: SetCaption(u"Waiting for the source to answer\u2026"); break;
    case TCopySide::Destination: SetCaption(u"Waiting for the destination to answer\u2026"); break;
    case TCopySide::None: SetCaption(std::u16string(Definition().Caption)); break;
    }
}

// The bar stays where the copy stopped, greyed; nothing suggests a copy
// still running.
void TSaveProgForm::ShowStopped()
{
    SetCaption(u"Save failed");
    ProgBar.SetEnabled(false);
    CancelBtn.SetCaption(u"&Close");
}

void TSaveProgForm::ShowPercent(int percent)
{
    // A copy of 40,960,000 bytes has 10,000 chunks; redrawing only on a change leaves about 100
    // redraws.
    if (ProgBar.Position() == percent)
        return;
    ProgBar.SetPosition(percent);
    ProgBar.Repaint();
}

void ShowSaveProgForm(forms::TForm* owner, const std::u16string& srcPath, const std::u16string& dstPath,
                      std::int64_t size)
{
    TSaveProgForm form(owner);
    form.Setup(srcPath, dstPath, size);
    form.ShowModal();
}

} // namespace dialogs
