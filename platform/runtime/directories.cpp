/*
 * Creates a folder by climbing to the nearest ancestor that exists, or to a path without a parent,
 * and making the missing levels on the way back.
 */
#include "platform/runtime/directories.h"

#include "platform/win32.h"

namespace runtime {

namespace {

bool IsDelimiter(char16_t c) { return c == platform::PathDelim || c == u'/'; }

bool IsFolder(const std::u16string& dir)
{
    const DWORD attributes = GetFileAttributesW(platform::Wide(dir));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The parent of `dir`, or empty for a root or a bare name.
std::u16string ParentOf(std::u16string dir)
{
    while (!dir.empty() && IsDelimiter(dir.back()))
        dir.pop_back();
    const auto cut = dir.find_last_of(std::u16string{platform::PathDelim, u'/'});
    // "/a" cuts at 0 and counts as having no parent, which ends the climb.
    if (cut == std::u16string::npos || cut == 0)
        return {};
    return dir.substr(0, cut);
}

} // namespace

bool ForceDirectories(const std::u16string& dir)
{
    if (dir.empty())
        return false;
    if (IsFolder(dir))
        return true;
    const std::u16string parent = ParentOf(dir);
    if (!parent.empty() && !ForceDirectories(parent))
        return false;
    // The second look accepts a folder that someone else created in the meantime.
    return CreateDirectoryW(platform::Wide(dir), nullptr) || IsFolder(dir);
}

} // namespace runtime
