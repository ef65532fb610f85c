#include "dialogs/saveprogf.h"

namespace dialogs {

TSaveProgForm::TSaveProgForm(QWidget* owner) : forms::TForm(owner)
{
    setupUi(this);
    UseFixedDialogFrame();
    OnEvent(CancelBtn, &QPushButton::clicked, &TSaveProgForm::CancelBtnClick);
}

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
// then stays open with "&Cancel", which closes it.
void TSaveProgForm::WMStartCopy(forms::TMessage&)
{
    FCopying = true;
    try {
        CopyStream(FSrcPath, FDstPath, FSize, *this);
    } catch (...) {
        FCopying = false;
        throw;
    }
    FCopying = false;
    if (FCancel) {
        SetModalResult(forms::mrCancel);
        return;
    }
    FDone = true;
    CancelBtn->setText(QStringLiteral("&Ok"));
}

void TSaveProgForm::CancelBtnClick(QObject*)
{
    if (FDone) {
        SetModalResult(forms::mrOk);
        return;
    }
    FCancel = true;
    // With no copy running (it failed), nothing would see the request.
    if (!FCopying)
        SetModalResult(forms::mrCancel);
}

void TSaveProgForm::LetMessagesThrough() { forms::TApplication::ProcessMessages(); }

void TSaveProgForm::ShowPercent(int percent)
{
    if (ProgBar->value() == percent)
        return;
    ProgBar->setValue(percent);
    ProgBar->repaint();
}

void ShowSaveProgForm(QWidget* owner, const std::u16string& srcPath, const std::u16string& dstPath,
                      std::int64_t size)
{
    TSaveProgForm form(owner);
    form.Setup(srcPath, dstPath, size);
    form.ShowModal();
}

} // namespace dialogs
