#include "dialogs/savef.h"

#include <vector>

#include <QKeyEvent>

#include "dialogs/savename.h"
#include "shared/file_name_check.h"

namespace dialogs {

namespace {

QString Text(const std::u16string& s) { return QString::fromStdU16String(s); }

// The process's current directory as the system reports it.
std::u16string CurrentDirectory()
{
    const DWORD needed = GetCurrentDirectoryW(0, nullptr);
    if (needed == 0)
        return {};
    std::vector<WCHAR> buffer(needed);
    const DWORD length = GetCurrentDirectoryW(needed, buffer.data());
    return length < needed ? platform::FromWideBounded(buffer.data(), length) : std::u16string();
}

} // namespace

TSaveForm::TSaveForm(QWidget* owner) : forms::TForm(owner), BrowseFolderW(new TBrowseFolderW(this))
{
    setupUi(this);
    UseFixedDialogFrame();
    BrowseFolderW->setObjectName(QStringLiteral("BrowseFolderW"));
    BrowseFolderW->SetTitle(u"Save Folder");
    NameEd->installEventFilter(this);
    OnEvent(FolderBtn, &QPushButton::clicked, &TSaveForm::FolderBtnClick);
    OnEvent(SaveBtn, &QPushButton::clicked, &TSaveForm::SaveBtnClick);
    OnEvent(CancelBtn, &QPushButton::clicked, &TSaveForm::CancelBtnClick);
}

bool TSaveForm::Execute(const std::u16string& displayName, std::u16string& path)
{
    ADSNameLB->setText(Text(displayName));
    NameEd->setText(Text(ProposedSaveName(displayName)));
    FolderEd->setText(Text(CurrentDirectory()));
    if (ShowModal() != forms::mrOk)
        return false;
    path = FolderEd->text().toStdU16String() + platform::PathDelim + NameEd->text().toStdU16String();
    return true;
}

void TSaveForm::NameEdKeyPress(QObject*, char16_t& Key)
{
    if (shared::HasInvalidFileNameChar(std::u16string_view(&Key, 1)))
        Key = 0;
}

void TSaveForm::FolderBtnClick(QObject*)
{
    BrowseFolderW->SetInitialDir(FolderEd->text().toStdU16String());
    if (BrowseFolderW->Execute())
        FolderEd->setText(Text(BrowseFolderW->Folder()));
}

void TSaveForm::SaveBtnClick(QObject*) { SetModalResult(forms::mrOk); }

void TSaveForm::CancelBtnClick(QObject*) { SetModalResult(forms::mrCancel); }

// Typed characters reach NameEdKeyPress before the edit sees them; a
// keystroke with a discarded character does not reach the edit at all.
bool TSaveForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == NameEd && event->type() == QEvent::KeyPress) {
        for (const QChar typed : static_cast<QKeyEvent*>(event)->text()) {
            char16_t key = typed.unicode();
            NameEdKeyPress(NameEd, key);
            if (key == 0)
                return true;
        }
    }
    return forms::TForm::eventFilter(watched, event);
}

bool ShowSaveForm(QWidget* owner, const std::u16string& displayName, std::u16string& path)
{
    TSaveForm form(owner);
    return form.Execute(displayName, path);
}

} // namespace dialogs
