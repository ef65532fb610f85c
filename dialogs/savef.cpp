/*
 * Runs the modal dialog that turns a stream's display name into a destination path. Execute fills
 * the edits before showing the form, the handlers work on them while it is open, and the path is
 * read back after mrOk. The chosen path is kept nowhere but in the edits: DestinationPath joins
 * their texts afresh, both for the check in SaveBtnClick and for the result.
 */
#include "dialogs/savef.h"

#include <vector>

#include "dialogs/savef_form.h"
#include "dialogs/savename.h"
#include "platform/forms/application.h"
#include "shared/file_name_check.h"
#include "shared/shown_text.h"

namespace dialogs {

namespace {

// The process's current directory as the system reports it.
std::u16string CurrentDirectory()
{
    // With no buffer the call returns the size needed including the terminating null; with a
    // sufficient one it returns the length without it. For "C:\Temp" that is 8, then 7.
    const DWORD needed = GetCurrentDirectoryW(0, nullptr);
    if (needed == 0)
        return {};
    std::vector<WCHAR> buffer(needed);
    const DWORD length = GetCurrentDirectoryW(needed, buffer.data());
    // If the directory's path grew between the two calls, the second returns the larger size
    // instead of a length, and the result is empty.
    return length < needed ? platform::FromWideBounded(buffer.data(), length) : std::u16string();
}

// Whether `path` names a file (not a folder) that exists now.
bool ExistingFile(const std::u16string& path)
{
    const DWORD attributes = GetFileAttributesW(platform::Wide(path));
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

// CancelBtn closes the dialog through its modal result, SaveBtn through
// its handler.
TSaveForm::TSaveForm(forms::TForm* owner)
    : forms::TForm(SaveFormDefinition, owner),
      ADSNameLB(Control<forms::TLabel>(u"ADSNameLB")),
      NameEd(Control<forms::TEdit>(u"NameEd")),
      FolderEd(Control<forms::TEdit>(u"FolderEd")),
      FolderBtn(Control<forms::TButton>(u"FolderBtn")),
      SaveBtn(Control<forms::TButton>(u"SaveBtn")),
      BrowseFolderW(*this, u"BrowseFolderW")
{
    BrowseFolderW.SetTitle(u"Save Folder");
    NameEd.OnKeyPress = [this](forms::TControl* sender, char16_t& key) { NameEdKeyPress(sender, key); };
    FolderBtn.OnClick = [this](forms::TControl* sender) { FolderBtnClick(sender); };
    SaveBtn.OnClick = [this](forms::TControl* sender) { SaveBtnClick(sender); };
}

bool TSaveForm::Execute(const std::u16string& displayName, std::u16string& path)
{
    ADSNameLB.SetCaption(shared::ShownText(displayName));
    NameEd.SetText(ProposedSaveName(displayName));
    FolderEd.SetText(CurrentDirectory());
    if (ShowModal() != forms::mrOk)
        return false;
    path = DestinationPath();
    return true;
}

std::u16string TSaveForm::DestinationPath() const { return FolderEd.Text() + platform::PathDelim + NameEd.Text(); }

void TSaveForm::SaveBtnClick(forms::TControl*)
{
    if (ExistingFile(DestinationPath()) &&
        !forms::TApplication::AskYesNo(u"Confirm Save As", shared::ShownText(NameEd.Text()) +
                                                               u" already exists. Do you want to replace it?"))
        return;
    // Reached without a question for a new file, or after Yes for an existing one; the early
    // return above leaves the dialog open with its texts intact.
    SetModalResult(forms::mrOk);
}

void TSaveForm::NameEdKeyPress(forms::TControl*, char16_t& Key)
{
    // Key is a reference to the typed character, so zeroing it here is what discards it.
    if (shared::HasInvalidFileNameChar(std::u16string_view(&Key, 1)))
        Key = 0;
}

void TSaveForm::FolderBtnClick(forms::TControl*)
{
    BrowseFolderW.SetInitialDir(FolderEd.Text());
    if (BrowseFolderW.Execute())
        FolderEd.SetText(BrowseFolderW.Folder());
}

bool ShowSaveForm(forms::TForm* owner, const std::u16string& displayName, std::u16string& path)
{
    TSaveForm form(owner);
    return form.Execute(displayName, path);
}

} // namespace dialogs
