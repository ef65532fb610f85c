// Item lists, the desktop folder that parses paths into them, and their
// paths read back: the shell's namespace as far as the program walks it.
#include "platform/posix/item_lists.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/wide.h"

namespace fs = std::filesystem;

namespace platform::posix {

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

} // namespace platform::posix

namespace {

constexpr HRESULT HresultFileNotFound = static_cast<HRESULT>(0x80070002u);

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
        const std::optional<std::u16string> folder = platform::posix::ExistingFolder(name);
        if (!folder)
            return HresultFileNotFound;
        *ppidl = platform::posix::NewItemList(*folder);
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

// Copies the list's path into a MAX_PATH buffer; fails for a longer path.
BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE pidl, LPWSTR pszPath)
{
    if (!pidl || !pszPath)
        return FALSE;
    const std::u16string path = platform::posix::ItemListPath(pidl);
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
