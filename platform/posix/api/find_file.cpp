// FindFirstFileW and FindNextFileW: an exact path, or the entries of a
// folder whose names match '*' and '?' in the last component.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include "platform/posix/errors.h"
#include "platform/posix/file_info.h"
#include "platform/posix/find_handle.h"
#include "platform/posix/stream_path.h"
#include "platform/wide.h"

using namespace platform::posix;

namespace {

constexpr auto FindFileKind = KernelObject::Kind::FindFile;

// Has the shape the find handle templates expect of a filler; entries are already in the caller's
// format, so the third argument goes unused.
void Fill(const WIN32_FIND_DATAW& entry, LPWIN32_FIND_DATAW out, std::u16string_view) { *out = entry; }

WIN32_FIND_DATAW Describe(const std::string& hostPath, std::u16string_view name, const struct stat& st)
{
    WIN32_FIND_DATAW data{};
    data.dwFileAttributes = FileAttributesOf(hostPath, st);
    data.ftCreationTime = FileTimeFrom(st.st_mtim);
    data.ftLastAccessTime = FileTimeFrom(st.st_atim);
    data.ftLastWriteTime = FileTimeFrom(st.st_mtim);
    // Folders report size 0 whatever st_size holds.
    const auto size = S_ISDIR(st.st_mode) ? std::uint64_t{0} : static_cast<std::uint64_t>(st.st_size);
    // The size is split into two 32-bit halves: 5 GiB, 0x140000000, gives high 1 and low
    // 0x40000000.
    data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
    // A name too long for the field is cut. The last unit stays zero from the initialisation of
    // `data`, which ends the name.
    const std::size_t length = std::min(name.size(), std::size(data.cFileName) - 1);
    std::copy_n(name.data(), length, data.cFileName);
    return data;
}

bool HasWildcard(std::u16string_view name) { return name.find_first_of(u"*?") != std::u16string_view::npos; }

// Adds a single entry, under the name as the caller wrote it, not as read back from the folder.
DWORD FindExact(std::u16string_view path, std::u16string_view name, std::vector<WIN32_FIND_DATAW>& entries)
{
    ResolvedPath resolved;
    if (const DWORD error = ResolvePath(path, resolved))
        return error;
    if (resolved.isStream())
        return ERROR_INVALID_NAME;
    struct stat st {};
    if (::stat(resolved.host.c_str(), &st) < 0)
        return Win32ErrorForPath(errno, resolved.host);
    entries.push_back(Describe(resolved.host, name, st));
    return ERROR_SUCCESS;
}

DWORD FindMatching(const std::string& folder, std::u16string_view pattern, std::vector<WIN32_FIND_DATAW>& entries)
{
    // "*.*" matches every name on Windows, those without a dot too.
    const std::string glob = pattern == u"*.*" ? std::string("*") : platform::ToUtf8(pattern);
    DIR* dir = ::opendir(folder.c_str());
    // A missing folder is a path error; ERROR_FILE_NOT_FOUND is kept for a folder that opens but
    // has no match.
    if (!dir)
        return errno == ENOENT ? ERROR_PATH_NOT_FOUND : Win32ErrorFromErrno(errno);
    while (const dirent* entry = ::readdir(dir)) {
        // Case is ignored, as Windows callers expect. Without FNM_PERIOD, '*' also matches names
        // with a leading dot, "." and ".." included.
        if (::fnmatch(glob.c_str(), entry->d_name, FNM_CASEFOLD) != 0)
            continue;
        // The root already ends in a separator, so adding another would give "//name".
        const std::string host = (folder == "/" ? folder : folder + "/") + entry->d_name;
        struct stat st {};
        // A link whose target is missing fails stat but passes lstat, and is then listed as the
        // link itself. An entry that fails both, such as one deleted meanwhile, is left out.
        if (::stat(host.c_str(), &st) < 0 && ::lstat(host.c_str(), &st) < 0)
            continue;
        entries.push_back(Describe(host, platform::FromUtf8(entry->d_name), st));
    }
    ::closedir(dir);
    return entries.empty() ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS;
}

DWORD Find(std::u16string_view path, std::vector<WIN32_FIND_DATAW>& entries)
{
    if (path.empty())
        return ERROR_PATH_NOT_FOUND;
    const auto slash = path.rfind(u'/');
    const auto name = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
    if (name.empty())
        return ERROR_FILE_NOT_FOUND;
    if (!HasWildcard(name))
        return FindExact(path, name, entries);
    // With no separator the search is in the current directory; a separator at position 0 means
    // the root, whose substring would be empty.
    std::string folder = ".";
    if (slash != std::u16string_view::npos)
        folder = slash == 0 ? std::string("/") : platform::ToUtf8(path.substr(0, slash));
    return FindMatching(folder, name, entries);
}

} // namespace

HANDLE FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData)
{
    if (!lpFileName || !lpFindFileData)
        return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    std::vector<WIN32_FIND_DATAW> entries;
    if (const DWORD error = Find(platform::FromWide(lpFileName), entries))
        return Fail(error, INVALID_HANDLE_VALUE);
    // The handle owns a listing already gathered in full, so later changes to the folder do not
    // show in FindNextFileW.
    return OpenFindHandle<FindFileKind>(std::move(entries), {}, ERROR_FILE_NOT_FOUND, lpFindFileData, Fill);
}

BOOL FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData)
{
    return NextFromFindHandle<FindFileKind, WIN32_FIND_DATAW>(hFindFile, ERROR_NO_MORE_FILES, lpFindFileData, Fill);
}
