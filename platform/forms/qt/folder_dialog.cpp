// The shell's folder-picking dialog on Linux: SHBrowseForFolderW over a Qt
// folder dialog, and the selection its callback asks for through
// SendMessageW. The item lists it returns are the stand-in's.
#include <cstring>
#include <filesystem>
#include <optional>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "platform/forms/qt/native.h"
#include "platform/posix/item_lists.h"
#include "platform/shell.h"

namespace fs = std::filesystem;
using platform::posix::ExistingFolder;

namespace {

// The folder dialog: shows folders only; with BIF_RETURNONLYFSDIRS it
// refuses to close on anything but an existing folder.
class FolderDialog final : public QFileDialog {
public:
    FolderDialog(QWidget* owner, const QString& title, bool onlyFolders)
        : QFileDialog(owner, title), onlyFolders_(onlyFolders)
    {
        setFileMode(QFileDialog::Directory);
        // The home folder stands for the desktop, where the shell's
        // dialog opens when nothing is selected.
        setDirectory(QDir::homePath());
        setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    }

    void accept() override
    {
        const QStringList picked = selectedFiles();
        if (onlyFolders_ && (picked.isEmpty() || !QFileInfo(picked.first()).isDir()))
            return;
        QFileDialog::accept();
    }

    std::optional<std::u16string> PickedFolder() const
    {
        const QStringList picked = selectedFiles();
        if (picked.isEmpty())
            return std::nullopt;
        return ExistingFolder(picked.first().toStdU16String());
    }

private:
    bool onlyFolders_;
};

void CopyDisplayName(const std::u16string& folder, LPWSTR buffer)
{
    if (!buffer)
        return;
    const std::u16string name =
        platform::FromUtf8(fs::path(platform::ToUtf8(folder)).filename().string()).substr(0, MAX_PATH - 1);
    std::memcpy(buffer, name.c_str(), (name.size() + 1) * sizeof(char16_t));
}

} // namespace

PIDLIST_ABSOLUTE SHBrowseForFolderW(LPBROWSEINFOW lpbi)
{
    if (!lpbi)
        return nullptr;
    FolderDialog dialog(forms::qt::WidgetOf(lpbi->hwndOwner),
                        QString::fromStdU16String(platform::FromWide(lpbi->lpszTitle)),
                        (lpbi->ulFlags & BIF_RETURNONLYFSDIRS) != 0);
    if (lpbi->lpfn)
        lpbi->lpfn(forms::qt::HandleOf(&dialog), BFFM_INITIALIZED, 0, lpbi->lParam);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    const std::optional<std::u16string> folder = dialog.PickedFolder();
    if (!folder)
        return nullptr;
    CopyDisplayName(*folder, lpbi->pszDisplayName);
    return platform::posix::NewItemList(*folder);
}

// The only message the windows take this way: the folder dialog's
// selection, by item list (wParam FALSE) or by path (TRUE). A path that is
// not an existing folder leaves the dialog where it is.
LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    auto* dialog = dynamic_cast<FolderDialog*>(forms::qt::WidgetOf(hWnd));
    if (!dialog || Msg != BFFM_SETSELECTIONW || lParam == 0)
        return 0;
    const std::u16string path = wParam ? platform::FromWide(reinterpret_cast<LPCWSTR>(lParam))
                                       : platform::posix::ItemListPath(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam));
    if (const std::optional<std::u16string> folder = ExistingFolder(path))
        dialog->setDirectory(QString::fromStdU16String(*folder));
    return 0;
}
