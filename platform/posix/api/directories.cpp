// GetFileAttributesW, CreateDirectoryW, GetCurrentDirectoryW and
// GetFullPathNameW.
#include <cerrno>
#include <cstring>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/errors.h"
#include "platform/posix/file_info.h"
#include "platform/posix/stream_path.h"
#include "platform/wide.h"

using namespace platform::posix;

namespace {

// Doubles the buffer for as long as getcwd reports ERANGE, so 256 bytes become 512, then 1024. For
// other failures it returns false and leaves errno for the caller to translate.
bool CurrentDirectory(std::u16string& out)
{
    std::vector<char> buffer(256);
    while (!::getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return false;
        buffer.resize(buffer.size() * 2);
    }
    out = platform::FromUtf8(buffer.data());
    return true;
}

// Copies text with its NUL when it fits and returns its length, else the
// size needed with the NUL: the buffer protocol of the path functions.
DWORD StoreWithProtocol(const std::u16string& text, DWORD nBufferLength, LPWSTR lpBuffer)
{
    // A result larger than the text's length means nothing was written. For "/tmp", a length of 4
    // gives 5, while a length of 5 copies the text and gives 4.
    if (!lpBuffer || nBufferLength <= text.size())
        return static_cast<DWORD>(text.size() + 1);
    std::memcpy(lpBuffer, text.data(), text.size() * sizeof(WCHAR));
    lpBuffer[text.size()] = 0;
    return static_cast<DWORD>(text.size());
}

// Absolute and normalised: "." and ".." resolved lexically, repeated
// separators collapsed, a trailing separator kept.
std::u16string NormalisePath(std::u16string_view absolute)
{
    // These are views into `absolute`, which must outlive them.
    std::vector<std::u16string_view> parts;
    std::size_t start = 0;
    // The test is <= so that a last part ending at the end of the text is still taken; `start`
    // then becomes size + 1 and ends the loop.
    while (start <= absolute.size()) {
        auto end = absolute.find(u'/', start);
        if (end == std::u16string_view::npos)
            end = absolute.size();
        const auto part = absolute.substr(start, end - start);
        if (part == u"..") {
            // A ".." at the root has nothing to remove and is dropped, so "/../a" gives "/a".
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != u".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::u16string result;
    for (const auto part : parts)
        result.append(u"/").append(part);
    // An empty result stands for the root: "/a/.." leaves no parts and becomes "/". Otherwise
    // "/a/./b/../c/" gives "/a/c/", its last separator put back here.
    if (result.empty() || absolute.ends_with(u'/'))
        result += u'/';
    return result;
}

} // namespace

DWORD GetFileAttributesW(LPCWSTR lpFileName)
{
    if (!lpFileName)
        return Fail(ERROR_INVALID_PARAMETER, INVALID_FILE_ATTRIBUTES);
    ResolvedPath path;
    if (const DWORD error = ResolvePath(PathArgument(lpFileName), path))
        return Fail(error, INVALID_FILE_ATTRIBUTES);
    struct stat st {};
    if (::stat(path.host.c_str(), &st) < 0)
        return Fail(Win32ErrorForPath(errno, path.host), INVALID_FILE_ATTRIBUTES);
    // A stream must exist itself, but the attributes are those of its file, so this second call
    // overwrites `st`.
    if (path.isStream() && ::stat(path.file.c_str(), &st) < 0)
        return Fail(Win32ErrorForPath(errno, path.file), INVALID_FILE_ATTRIBUTES);
    return FileAttributesOf(path.file, st);
}

BOOL CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES)
{
    if (!lpPathName)
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    ResolvedPath path;
    if (const DWORD error = ResolvePath(PathArgument(lpPathName), path))
        return Fail(error, FALSE);
    if (path.isStream())
        return Fail(ERROR_INVALID_NAME, FALSE);
    // The process umask still takes bits away from 0777.
    if (::mkdir(path.host.c_str(), 0777) == 0)
        return TRUE;
    // ENOENT from mkdir means that a parent folder is missing, hence the path error and not the
    // file one.
    switch (errno) {
    case EEXIST: return Fail(ERROR_ALREADY_EXISTS, FALSE);
    case ENOENT: return Fail(ERROR_PATH_NOT_FOUND, FALSE);
    default: return Fail(Win32ErrorFromErrno(errno), FALSE);
    }
}

DWORD GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer)
{
    std::u16string current;
    if (!CurrentDirectory(current))
        return Fail(Win32ErrorFromErrno(errno), DWORD{0});
    return StoreWithProtocol(current, nBufferLength, lpBuffer);
}

DWORD GetFullPathNameW(LPCWSTR lpFileName, DWORD nBufferLength, LPWSTR lpBuffer, LPWSTR* lpFilePart)
{
    if (!lpFileName)
        return Fail(ERROR_INVALID_PARAMETER, DWORD{0});
    std::u16string path = platform::FromWide(lpFileName);
    if (path.empty())
        return Fail(ERROR_INVALID_NAME, DWORD{0});
    if (path.front() != u'/') {
        std::u16string current;
        if (!CurrentDirectory(current))
            return Fail(Win32ErrorFromErrno(errno), DWORD{0});
        // When the current directory is "/", this makes "//name"; NormalisePath collapses the
        // doubled separator.
        path = current + u"/" + path;
    }
    const std::u16string full = NormalisePath(path);
    const DWORD result = StoreWithProtocol(full, nBufferLength, lpBuffer);
    // Equality holds only when the text was copied, since a short or null buffer gives size + 1.
    // In that case *lpFilePart is left untouched.
    if (result == full.size() && lpFilePart) {
        // `full` starts with '/', so the search succeeds. "/a/b" points at "b"; "/a/" has no last
        // component and gives null.
        const auto lastSlash = full.rfind(u'/');
        *lpFilePart = lastSlash + 1 < full.size() ? lpBuffer + lastSlash + 1 : nullptr;
    }
    return result;
}
