// The shell's folder-picking dialog over a Qt folder dialog, with the item
// lists and the desktop folder it works with. An item list here is one heap
// block holding the folder's absolute path as NUL-terminated UTF-16; it is
// freed with CoTaskMemFree like every shell allocation.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "platform/shell.h"

namespace fs = std::filesystem;

namespace {

constexpr HRESULT HresultFileNotFound = static_cast<HRESULT>(0x80070002u);

PIDLIST_ABSOLUTE NewItemList(const std::u16string& path)
{
    const std::size_t bytes = (path.size() + 1) * sizeof(char16_t);
    void* block = std::malloc(bytes);
    if (block)
        std::memcpy(block, path.c_str(), bytes);
    return static_cast<PIDLIST_ABSOLUTE>(block);
}

std::u16string ItemListPath(PCIDLIST_ABSOLUTE list)
{
    return list ? std::u16string(reinterpret_cast<const char16_t*>(list)) : std::u16string();
}

// The absolute, normalised form of `path` when it names an existing folder.
std::optional<std::u16string> ExistingFolder(const std::u16string& path)
{
    std::error_code error;
    const fs::path folder(platform::ToUtf8(path));
    if (path.empty() || !fs::is_directory(folder, error))
        return std::nullopt;
    fs::path normal = fs::absolute(folder, error).lexically_normal();
    if (normal.has_relative_path() && !normal.has_filename())
        normal = normal.parent_path();
    return platform::FromUtf8(normal.string());
}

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

// The root of the shell's namespace; it parses the paths of existing
// folders into item lists.
class DesktopFolder final : public IShellFolder {
public:
    HRESULT ParseDisplayName(HWND, IBindCtx*, LPWSTR pszDisplayName, ULONG* pchEaten,
                             PIDLIST_RELATIVE* ppidl, ULONG*) override
    {
        if (!ppidl || !pszDisplayName)
            return E_INVALIDARG;
        *ppidl = nullptr;
        const std::u16string name = platform::FromWide(pszDisplayName);
        const std::optional<std::u16string> folder = ExistingFolder(name);
        if (!folder)
            return HresultFileNotFound;
        *ppidl = NewItemList(*folder);
        if (!*ppidl)
            return E_OUTOFMEMORY;
        if (pchEaten)
            *pchEaten = static_cast<ULONG>(name.size());
        return S_OK;
    }

    ULONG AddRef() override { return ++references_; }

    ULONG Release() override
    {
        const ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

private:
    ~DesktopFolder() = default;
    std::atomic<ULONG> references_{1};
};

} // namespace

PIDLIST_ABSOLUTE SHBrowseForFolderW(LPBROWSEINFOW lpbi)
{
    if (!lpbi)
        return nullptr;
    FolderDialog dialog(reinterpret_cast<QWidget*>(lpbi->hwndOwner),
                        QString::fromStdU16String(platform::FromWide(lpbi->lpszTitle)),
                        (lpbi->ulFlags & BIF_RETURNONLYFSDIRS) != 0);
    if (lpbi->lpfn)
        lpbi->lpfn(reinterpret_cast<HWND>(static_cast<QWidget*>(&dialog)), BFFM_INITIALIZED, 0,
                   lpbi->lParam);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    const std::optional<std::u16string> folder = dialog.PickedFolder();
    if (!folder)
        return nullptr;
    CopyDisplayName(*folder, lpbi->pszDisplayName);
    return NewItemList(*folder);
}

// Copies the list's path into a MAX_PATH buffer; fails for a longer path.
BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE pidl, LPWSTR pszPath)
{
    if (!pidl || !pszPath)
        return FALSE;
    const std::u16string path = ItemListPath(pidl);
    if (path.size() >= MAX_PATH) {
        pszPath[0] = 0;
        return FALSE;
    }
    std::memcpy(pszPath, path.c_str(), (path.size() + 1) * sizeof(char16_t));
    return TRUE;
}

HRESULT SHGetDesktopFolder(IShellFolder** ppshf)
{
    if (!ppshf)
        return E_INVALIDARG;
    *ppshf = new DesktopFolder;
    return S_OK;
}

// The only message the stand-in's windows take this way: the folder
// dialog's selection, by item list (wParam FALSE) or by path (TRUE). A path
// that is not an existing folder leaves the dialog where it is.
LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    auto* dialog = dynamic_cast<FolderDialog*>(reinterpret_cast<QWidget*>(hWnd));
    if (!dialog || Msg != BFFM_SETSELECTIONW || lParam == 0)
        return 0;
    const std::u16string path = wParam ? platform::FromWide(reinterpret_cast<LPCWSTR>(lParam))
                                       : ItemListPath(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam));
    if (const std::optional<std::u16string> folder = ExistingFolder(path))
        dialog->setDirectory(QString::fromStdU16String(*folder));
    return 0;
}
