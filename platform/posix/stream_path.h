// Paths that name a data stream: "file:name", "file:name:$DATA" (type in
// any case) and "file::$DATA" for the file itself. The first colon of the
// last component begins the stream; its name runs up to a final ":$DATA"
// and may hold colons of its own ("file:a:b:$DATA" and "file:a:b" are the
// stream "a:b"; "file:a:$X" and "file:a:" name another type, refused).
#pragma once

#include <string>
#include <string_view>

#include "platform/posix/win32_api.h"

namespace platform::posix {

struct VolumeKind;

// The longest stream name NTFS keeps, in UTF-16 units.
constexpr std::size_t MaxStreamNameLength = 255;

struct ParsedStreamPath {
    enum class Kind {
        Plain,       // no colon in the last component
        MainStream,  // "file::$DATA"
        NamedStream, // "file:name" or "file:name:$DATA"
        InvalidName, // a colon, but not a stream path Windows accepts
        NameTooLong, // a stream name beyond MaxStreamNameLength
    };
    Kind kind = Kind::Plain;
    std::u16string_view file; // before the colon; the whole path when Plain
    std::u16string_view name; // the stream name without its type
    // The name as the host spells it (UTF-8), set by ResolvePath, which
    // converts the whole path once.
    std::string_view hostName;
};

// The name the find-stream functions and the backup walk give the named
// stream `name` (UTF-8): ":name:$DATA".
std::u16string ListedStreamName(std::string_view name);
// The same name appended to `out`.
void AppendListedStreamName(std::u16string& out, std::string_view name);
// The most units the listed form of `name` takes (a byte makes at most one).
constexpr std::size_t ListedStreamNameRoom(std::string_view name) { return name.size() + 7; }
// The listed form written at `out`, which has room for
// ListedStreamNameRoom(name) units; returns how many it wrote.
std::size_t WriteListedStreamName(std::string_view name, char16_t* out);

// Whether a stream type is "$DATA", in any case.
bool IsDataStreamType(std::u16string_view type);

// Syntax only: touches no file system.
ParsedStreamPath ParseStreamPath(std::u16string_view path);

// A path as the POSIX calls take it.
struct ResolvedPath {
    std::string host;   // the path to open: the file, or "file:name"
    std::string file;   // the file or folder itself, a symbolic link resolved
    std::string stream; // the stream name (UTF-8), empty for the file itself
    // The item is a reparse point the volume cannot follow (a link whose
    // text ntfs-3g writes as "unsupported reparse tag 0x..."): `file` is
    // the link itself, whose named streams can be listed but not opened.
    bool unfollowable = false;
    // The kind of volume that opens the stream (choose_kind.h); none for
    // the file itself.
    const VolumeKind* kind = nullptr;
    // What the kind reads the stream from, where it is no "file:name" of
    // the host (an attribute of `file`).
    std::string attribute;
    bool isStream() const { return !stream.empty(); }
};

// The item a path stands for: the path itself, or the target of the
// symbolic link it names (the link itself when the volume cannot follow it).
struct StreamItem {
    std::string path;
    bool unfollowable = false;
};

// Sets `out` to the stream `parsed` names on the item as the host names
// it, "file:name" ("file::$DATA" being the item itself); a name Windows
// refuses gives ERROR_INVALID_NAME or ERROR_FILENAME_EXCED_RANGE.
DWORD SetStreamOf(const ParsedStreamPath& parsed, const StreamItem& item, ResolvedPath& out);

// Resolves a program path against the file systems. A path that exists as
// a whole is that file (Linux names may hold ':'); otherwise a colon in the
// last component names a stream, which a file system without named streams
// refuses with ERROR_INVALID_NAME unless the item keeps the stream in an
// attribute (ERROR_ACCESS_DENIED where it may not be read).
// An item that is a symbolic link stands
// for its target, as Windows follows its own links: "link:name" is the
// stream of the target. Returns 0 or the Win32 error (ERROR_FILE_NOT_FOUND
// for a dangling link, ERROR_CANT_RESOLVE_FILENAME for a loop of links).
DWORD ResolvePath(std::u16string_view path, ResolvedPath& out);

// A path argument of an API function as ResolvePath takes it (none: empty).
inline std::u16string_view PathArgument(LPCWSTR path)
{
    return path ? std::u16string_view(path) : std::u16string_view();
}

// Whether a symbolic link's text is ntfs-3g's mark of a reparse point it
// cannot follow.
bool IsUnfollowableReparseText(std::string_view linkText);
// Whether hostPath is a link with such a text.
bool IsUnfollowableLink(const std::string& hostPath);

// The lexical parent folder of a host path ("." for a bare name).
std::string ParentFolder(const std::string& hostPath);

} // namespace platform::posix
