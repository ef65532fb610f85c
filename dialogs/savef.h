// TSaveForm: asks where to save an alternate stream. It proposes a file
// name derived from the stream's display name and the current directory as
// the folder, and returns the folder joined with the name. Saving onto a
// file that exists asks first whether to replace it.
#pragma once

#include <string>

#include "dialogs/browseflw.h"
#include "platform/forms/form.h"

namespace dialogs {

class TSaveForm : public forms::TForm {
public:
    explicit TSaveForm(forms::TForm* owner);

    // Shows the dialog for `displayName`; true when closed with Save, with
    // `path` set to the folder, the path delimiter and the name. `path`
    // stays as it was otherwise.
    bool Execute(const std::u16string& displayName, std::u16string& path);

private:
    // Discards a typed character that a file name may not hold (Key
    // becomes 0).
    void NameEdKeyPress(forms::TControl* Sender, char16_t& Key);
    void FolderBtnClick(forms::TControl* Sender);
    // Closes the dialog with mrOk, unless the file exists and the user
    // does not want it replaced.
    void SaveBtnClick(forms::TControl* Sender);
    std::u16string DestinationPath() const;

    forms::TLabel& ADSNameLB;
    forms::TEdit& NameEd;
    forms::TEdit& FolderEd;
    forms::TButton& FolderBtn;
    forms::TButton& SaveBtn;
    TBrowseFolderW BrowseFolderW;
};

// Creates the dialog owned by `owner`, runs Execute and destroys it.
bool ShowSaveForm(forms::TForm* owner, const std::u16string& displayName, std::u16string& path);

} // namespace dialogs
