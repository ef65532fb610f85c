#include "platform/posix/stream_path.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/dos_streams.h"
#include "platform/posix/errors.h"
#include "platform/posix/share_mount.h"
#include "platform/posix/streams_list.h"
#include "platform/wide.h"

namespace platform::posix {

namespace {

using Kind = ParsedStreamPath::Kind;

constexpr std::u16string_view DataType = u":$DATA";

// ":$DATA" in any case.
bool IsDataType(std::u16string_view type)
{
    return type.size() == DataType.size() && type.front() == u':' && IsDataStreamType(type.substr(1));
}

// "name:" or "name:$TYPE", a type other than $DATA.
bool NamesOtherType(std::u16string_view rest)
{
    const auto typeColon = rest.rfind(u':');
    return typeColon != std::u16string_view::npos && (typeColon + 1 == rest.size() || rest[typeColon + 1] == u'$');
}

Kind ClassifyStream(std::u16string_view base, std::u16string_view name, bool hasType)
{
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
    return ::lstat(hostPath.c_str(), &st) == 0;
}

// The item a host path stands for: the path itself, or the target of the
// symbolic link it names. A path that does not exist stays as it is.
struct Item {
    std::string path;
    bool unfollowable = false;
};

DWORD ResolveItem(const std::string& hostPath, Item& item)
{
    item = Item{hostPath, false};
    struct stat st {};
    if (::lstat(hostPath.c_str(), &st) < 0 || !S_ISLNK(st.st_mode))
        return ERROR_SUCCESS;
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

void SetItem(ResolvedPath& out, const Item& item)
{
    out.file = item.path;
    out.host = item.path;
    out.stream.clear();
    out.unfollowable = item.unfollowable;
    out.attribute.clear();
    out.attributeLayout = StreamLayout::ServerAttributes;
    out.shareStream = false;
}

// The whole path as one item, a link resolved.
DWORD SetWhole(ResolvedPath& out, const std::string& host)
{
    Item item;
    if (const DWORD error = ResolveItem(host, item))
        return error;
    SetItem(out, item);
    return ERROR_SUCCESS;
}

// Applies what the syntax said once the file system is known to keep streams.
DWORD ApplyStreamSyntax(const ParsedStreamPath& parsed, const Item& item, ResolvedPath& out)
{
    switch (parsed.kind) {
    case Kind::InvalidName: return ERROR_INVALID_NAME;
    case Kind::NameTooLong: return ERROR_FILENAME_EXCED_RANGE;
    case Kind::MainStream: SetItem(out, item); return ERROR_SUCCESS;
    default: break;
    }
    SetItem(out, item);
    out.stream = ToUtf8(parsed.name);
    out.host = out.file + ":" + out.stream;
    return ERROR_SUCCESS;
}

// A volume without "file:name": the stream may be one kept in an attribute
// of the item, in the volume's layout; else the name is invalid.
DWORD ResolveAttributeStream(const ParsedStreamPath& parsed, const Item& item, StreamLayout layout,
                             ResolvedPath& out)
{
    if (parsed.kind != Kind::NamedStream || item.unfollowable || !KeepsStreamsInAttributes(layout))
        return ERROR_INVALID_NAME;
    const std::string name = ToUtf8(parsed.name);
    auto attribute = FindAttributeStream(layout, item.path, name);
    if (!attribute)
        return errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_INVALID_NAME;
    SetItem(out, item);
    out.stream = name;
    out.host = out.file + ":" + name;
    out.attribute = std::move(*attribute);
    out.attributeLayout = layout;
    return ERROR_SUCCESS;
}

// A stream of a share that is no file of that name: the server opens
// "file:name" itself where the mount passes ':' through and keeps inode
// numbers of its own; elsewhere every stream is out of reach (a new one
// would be a file named with the private character, and a read would give
// the file's bytes).
DWORD ResolveShareStream(const ParsedStreamPath& parsed, const Item& item, ResolvedPath& out)
{
    if (parsed.kind == Kind::NamedStream && !MountReachesShareStreams(item.path))
        return ERROR_SHARE_MAPS_STREAM_NAMES;
    const DWORD error = ApplyStreamSyntax(parsed, item, out);
    out.shareStream = !error && out.isStream();
    return error;
}

// The file before the colon is missing: whether it could be created with
// its stream depends on its folder.
DWORD ResolveMissingFile(const ParsedStreamPath& parsed, const std::string& file, ResolvedPath& out)
{
    const std::string folder = ParentFolder(file);
    const auto probe = ProbeStreamSupport(folder);
    switch (probe.support) {
    case StreamSupport::Supported: return ApplyStreamSyntax(parsed, Item{file, false}, out);
    case StreamSupport::Unsupported: return ERROR_INVALID_NAME;
    default: break;
    }
    if (probe.error == ENOENT || probe.error == ENOTDIR)
        return ERROR_PATH_NOT_FOUND;
    return Win32ErrorForPath(probe.error, folder);
}

} // namespace

ParsedStreamPath ParseStreamPath(std::u16string_view path)
{
    ParsedStreamPath parsed;
    parsed.file = path;
    const auto slash = path.rfind(u'/');
    const std::size_t lastStart = slash == std::u16string_view::npos ? 0 : slash + 1;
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
    if (!hasType && NamesOtherType(rest))
        parsed.kind = Kind::InvalidName;
    return parsed;
}

bool IsDataStreamType(std::u16string_view type)
{
    constexpr std::u16string_view data = u"$DATA";
    if (type.size() != data.size())
        return false;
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
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const auto slash = folder.rfind('/');
    if (slash == std::string::npos)
        return ".";
    folder.resize(slash == 0 ? 1 : slash);
    return folder;
}

void AppendListedStreamName(std::u16string& out, std::string_view name)
{
    constexpr std::u16string_view type = u":$DATA";
    out.reserve(out.size() + name.size() + 1 + type.size());
    out += u':';
    AppendFromUtf8(out, name);
    out += type;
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
    const ssize_t length = ::readlink(hostPath.c_str(), text, sizeof text);
    return length > 0 && IsUnfollowableReparseText(std::string_view(text, static_cast<std::size_t>(length)));
}

DWORD ResolvePath(std::u16string_view path, ResolvedPath& out)
{
    if (path.empty())
        return ERROR_PATH_NOT_FOUND;
    const auto parsed = ParseStreamPath(path);
    if (parsed.kind == Kind::Plain)
        return SetWhole(out, ToUtf8(path));
    const std::string whole = ToUtf8(path);
    Item item;
    if (const DWORD error = ResolveItem(ToUtf8(parsed.file), item))
        return Exists(whole) ? SetWhole(out, whole) : error;
    const auto where = ChooseStreamLayout(item.path, !item.unfollowable);
    if (!where.error && where.layout == StreamLayout::VolumeStreams)
        return ApplyStreamSyntax(parsed, item, out);
    // Where the share's mount passes ':' to the server, "file:name" is the
    // server's stream even though it exists as a whole.
    const bool shareStreams = !where.error && where.layout == StreamLayout::ShareStreams;
    if (shareStreams && !MountMapsColons(item.path))
        return ResolveShareStream(parsed, item, out);
    if (Exists(whole))
        return SetWhole(out, whole);
    if (shareStreams)
        return ResolveShareStream(parsed, item, out);
    if (!where.error)
        return ResolveAttributeStream(parsed, item, where.layout, out);
    if (where.error == ENOENT)
        return ResolveMissingFile(parsed, item.path, out);
    if (where.error == ENOTDIR)
        return ERROR_PATH_NOT_FOUND;
    return Win32ErrorForPath(where.error, item.path);
}

} // namespace platform::posix
