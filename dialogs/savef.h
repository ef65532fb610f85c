// TSaveForm: asks where to save an alternate stream. It proposes a file
// name derived from the stream's display name and the current directory as
// the folder, and returns the folder joined with the name.
#pragma once

#include <string>

#include "dialogs/browseflw.h"
#include "platform/forms/form.h"
#include "ui_savef.h"

namespace dialogs {

class TSaveForm : public forms::TForm, public Ui::TSaveForm {
public:
    explicit TSaveForm(QWidget* owner);

    // Shows the dialog for `displayName`; true when closed with Save, with
    // `path` set to the folder, the path delimiter and the name. `path`
    // stays as it was otherwise.
    bool Execute(const std::u16string& displayName, std::u16string& path);

    // Discards a typed character that a file name may not hold (Key
    // becomes 0).
    void NameEdKeyPress(QObject* Sender, char16_t& Key);
    void FolderBtnClick(QObject* Sender);

    TBrowseFolderW* BrowseFolderW;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SaveBtnClick(QObject* Sender);
    void CancelBtnClick(QObject* Sender);
};

// Creates the dialog owned by `owner`, runs Execute and destroys it.
bool ShowSaveForm(QWidget* owner, const std::u16string& displayName, std::u16string& path);

} // namespace dialogs
