/*
 * Turns a program path that may name a stream into the host path, item and stream name an open
 * needs. ResolvePath parses the UTF-16 text, converts it once to UTF-8, follows a link before the
 * colon and lets the volume's kind resolve the stream. A file whose whole name holds the colon
 * wins, unless the kind says a colon reaches a stream there. The parsed views point into the
 * caller's path and the converted string, so both must outlive them.
 */
#include "platform/posix/stream_path.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/errors.h"
#include "platform/posix/volumes/choose_kind.h"
#include "platform/wide.h"

namespace platform::posix {

namespace {

using Kind = ParsedStreamPath::Kind;

constexpr std::u16string_view DataType = u":$DATA";

// ":$DATA" in any case.
bool IsDataType(std::u16string_view type)
{
    // The size is compared first, so front() never meets an empty view.
    return type.size() == DataType.size() && type.front() == u':' && IsDataStreamType(type.substr(1));
}

// "name:" or "name:$TYPE", a type other than $DATA.
bool NamesOtherType(std::u16string_view rest)
{
    // Only the last colon counts: "a:$X" and "a:" name a type, "a:b" does not. The end test comes
    // before the index, which keeps the index inside the view.
    const auto typeColon = rest.rfind(u':');
    return typeColon != std::u16string_view::npos && (typeColon + 1 == rest.size() || rest[typeColon + 1] == u'$');
}

Kind ClassifyStream(std::u16string_view base, std::u16string_view name, bool hasType)
{
    // The order decides: ":x" is invalid for want of a file, whatever its name. An empty name is
    // the main stream in "f::$DATA" but invalid in "f:".
    if (base.empty())
        return Kind::InvalidName;
    if (name.empty())
        return hasType ? Kind::MainStream : Kind::InvalidName;
    if (name.size() > MaxStreamNameLength)
        return Kind::NameTooLong;
    return Kind::NamedStream;
}

bool Exists(const std::string& hostPath)
{
    struct stat st {};
    // lstat does not follow links, so a dangling link counts as existing.
    return ::lstat(hostPath.c_str(), &st) == 0;
}

// A path that does not exist stays as it is.
DWORD ResolveItem(const std::string& hostPath, StreamItem& item)
{
    item = StreamItem{hostPath, false};
    struct stat st {};
    // Any lstat failure also returns success here; for a stream path, ResolvePath learns the error
    // from ChooseVolumeKind.
    if (::lstat(hostPath.c_str(), &st) < 0 || !S_ISLNK(st.st_mode))
        return ERROR_SUCCESS;
    // Must precede realpath, which would take the mark's text for a target path.
    if (IsUnfollowableLink(hostPath)) {
        item.unfollowable = true;
        return ERROR_SUCCESS;
    }
    const std::unique_ptr<char, decltype(&std::free)> target(::realpath(hostPath.c_str(), nullptr), &std::free);
    if (!target)
        return Win32ErrorForPath(errno, hostPath); // ENOENT: dangling; ELOOP: a loop
    item.path = target.get();
    return ERROR_SUCCESS;
}

void SetItem(ResolvedPath& out, const StreamItem& item)
{
    // Every field is set, so a reused ResolvedPath keeps nothing of an earlier path.
    out.file = item.path;
    out.host = item.path;
    out.stream.clear();
    out.unfollowable = item.unfollowable;
    out.kind = nullptr;
    out.attribute.clear();
}

// The whole path as one item, a link resolved.
DWORD SetWhole(ResolvedPath& out, const std::string& host)
{
    StreamItem item;
    if (const DWORD error = ResolveItem(host, item))
        return error;
    SetItem(out, item);
    return ERROR_SUCCESS;
}

// The stream the item's kind of volume resolves, opened by that kind.
DWORD ResolveOnKind(const VolumeKind& kind, const ParsedStreamPath& parsed, const StreamItem& item,
                    ResolvedPath& out)
{
    const DWORD error = kind.resolveStream(parsed, item, out);
    // Recorded after the call, because SetItem, which SetStreamOf runs, resets the kind to null.
    if (!error && out.isStream())
        out.kind = &kind;
    return error;
}

// The file before the colon is missing: whether it could be created with
// its stream depends on its folder's kind of volume.
DWORD ResolveMissingFile(const ParsedStreamPath& parsed, const std::string& file, ResolvedPath& out)
{
    const std::string folder = ParentFolder(file);
    const auto choice = ChooseVolumeKind(folder);
    // These errors concern the folder, so a missing folder gives "path not found" rather than
    // "file not found".
    if (choice.error == ENOENT || choice.error == ENOTDIR)
        return ERROR_PATH_NOT_FOUND;
    if (choice.error)
        return Win32ErrorForPath(choice.error, folder);
    if (!choice.kind->streamsOfNewFiles)
        return ERROR_INVALID_NAME;
    return ResolveOnKind(*choice.kind, parsed, StreamItem{file, false}, out);
}

} // namespace

DWORD SetStreamOf(const ParsedStreamPath& parsed, const StreamItem& item, ResolvedPath& out)
{
    switch (parsed.kind) {
    case Kind::InvalidName: return ERROR_INVALID_NAME;
    case Kind::NameTooLong: return ERROR_FILENAME_EXCED_RANGE;
    case Kind::MainStream: SetItem(out, item); return ERROR_SUCCESS;
    default: break;
    }
    SetItem(out, item);
    // Needs hostName filled in beforehand: item "/d/f" with hostName "s" gives host "/d/f:s".
    // Refused names have returned above with `out` untouched.
    out.stream = parsed.hostName;
    out.host = out.file + ":" + out.stream;
    return ERROR_SUCCESS;
}

ParsedStreamPath ParseStreamPath(std::u16string_view path)
{
    ParsedStreamPath parsed;
    parsed.file = path;
    const auto slash = path.rfind(u'/');
    const std::size_t lastStart = slash == std::u16string_view::npos ? 0 : slash + 1;
    // The search starts after the last slash, so in "d:x/f:a:b" the file is "d:x/f" and the name
    // "a:b".
    const auto colon = path.find(u':', lastStart);
    if (colon == std::u16string_view::npos)
        return parsed;
    parsed.file = path.substr(0, colon);
    const auto rest = path.substr(colon + 1);
    // The name runs up to a final ":$DATA": a name may hold colons (ntfs-3g
    // lets Linux programs make "a:b"). Without that type, a last part that
    // is empty or begins with "$" is another type, which Windows refuses.
    const bool hasType = rest.size() >= DataType.size() && IsDataType(rest.substr(rest.size() - DataType.size()));
    parsed.name = hasType ? rest.substr(0, rest.size() - DataType.size()) : rest;
    parsed.kind = ClassifyStream(path.substr(lastStart, colon - lastStart), parsed.name, hasType);
    // Corrects "f:a:$X", classed as a named stream above. Paths with hasType are left out, since
    // the test would take their own "$DATA" for another type.
    if (!hasType && NamesOtherType(rest))
        parsed.kind = Kind::InvalidName;
    return parsed;
}

bool IsDataStreamType(std::u16string_view type)
{
    constexpr std::u16string_view data = u"$DATA";
    if (type.size() != data.size())
        return false;
    // Folds ASCII letters only, so the result does not depend on the locale.
    for (std::size_t i = 0; i < type.size(); ++i) {
        char16_t c = type[i];
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
        if (c != data[i])
            return false;
    }
    return true;
}

std::string ParentFolder(const std::string& hostPath)
{
    std::string folder = hostPath;
    // Trailing slashes go first, so "/a/b/" gives "/a"; the root slash is kept, so "/a" gives "/".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const auto slash = folder.rfind('/');
    if (slash == std::string::npos)
        return ".";
    folder.resize(slash == 0 ? 1 : slash);
    return folder;
}

std::size_t WriteListedStreamName(std::string_view name, char16_t* out)
{
    char16_t* end = out;
    *end++ = u':';
    // No terminator is written. "ab" takes 1 + 2 + 6 = 9 units, exactly its ListedStreamNameRoom.
    end += WriteFromUtf8(name, end);
    return static_cast<std::size_t>(std::copy(DataType.begin(), DataType.end(), end) - out);
}

void AppendListedStreamName(std::u16string& out, std::string_view name)
{
    // Written in place, in the most room the name can take, then cut to
    // what it took.
    const std::size_t at = out.size();
    // A two-byte "é" gets room for 9 units but takes 8, so the second resize drops one.
    out.resize(at + ListedStreamNameRoom(name));
    out.resize(at + WriteListedStreamName(name, out.data() + at));
}

std::u16string ListedStreamName(std::string_view name)
{
    std::u16string listed;
    AppendListedStreamName(listed, name);
    return listed;
}

bool IsUnfollowableReparseText(std::string_view linkText)
{
    return linkText.starts_with("unsupported reparse tag 0x");
}

bool IsUnfollowableLink(const std::string& hostPath)
{
    char text[PATH_MAX];
    // readlink adds no terminator, hence the explicit length; it returns -1 for anything but a
    // link, which gives false.
    const ssize_t length = ::readlink(hostPath.c_str(), text, sizeof text);
    return length > 0 && IsUnfollowableReparseText(std::string_view(text, static_cast<std::size_t>(length)));
}

DWORD ResolvePath(std::u16string_view path, ResolvedPath& out)
{
    if (path.empty())
        return ERROR_PATH_NOT_FOUND;
    auto parsed = ParseStreamPath(path);
    const std::string whole = ToUtf8(path);
    if (parsed.kind == Kind::Plain)
        return SetWhole(out, whole);
    // The colon and the ":$DATA" after the name are ASCII: the same
    // characters in the converted path.
    const auto slash = whole.rfind('/');
    const std::size_t colon = whole.find(':', slash == std::string::npos ? 0 : slash + 1);
    // Counts the units after the name, 6 with ":$DATA" and 0 without. For "f:é:$DATA", `whole` has
    // 10 bytes and the colon is at 1, so the host name takes 10 - 1 - 1 - 6 = 2 bytes, the "é".
    const std::size_t afterName = path.size() - static_cast<std::size_t>(parsed.name.data() - path.data())
        - parsed.name.size();
    parsed.hostName = std::string_view(whole).substr(colon + 1, whole.size() - colon - 1 - afterName);
    StreamItem item;
    // Even when the link before the colon is dangling or loops, the whole path may be a file with
    // a colon in its name.
    if (const DWORD error = ResolveItem(whole.substr(0, colon), item))
        return Exists(whole) ? SetWhole(out, whole) : error;
    const auto choice = ChooseVolumeKind(item.path, !item.unfollowable);
    // Asked before Exists: where a colon reaches streams, lstat could find the stream itself, and
    // SetWhole would then treat it as a plain file.
    if (!choice.error && choice.kind->colonReachesStream(item.path))
        return ResolveOnKind(*choice.kind, parsed, item, out);
    if (Exists(whole))
        return SetWhole(out, whole);
    if (!choice.error)
        return ResolveOnKind(*choice.kind, parsed, item, out);
    // ResolveItem lets a missing file through, so it shows up here, and its parent folder's volume
    // decides.
    if (choice.error == ENOENT)
        return ResolveMissingFile(parsed, item.path, out);
    if (choice.error == ENOTDIR)
        return ERROR_PATH_NOT_FOUND;
    return Win32ErrorForPath(choice.error, item.path);
}

} // namespace platform::posix
