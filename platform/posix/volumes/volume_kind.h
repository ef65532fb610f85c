// A kind of volume: where the data streams of its items are kept and how
// they are reached. Every kind fills one table of these operations in a
// file of its own under kinds/; choose_kind.h names the kind of an item,
// and nothing else asks which kind it is. A kind may stand on another by
// calling that kind's operations from its own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/posix/function_ref.h"
#include "platform/posix/win32_api.h"
#include "platform/posix/open_file.h"
#include "platform/posix/stream_path.h"

namespace platform::posix {

// An item as a kind is asked about it.
struct VolumeItem {
    const std::string& path; // the file or folder, a symbolic link resolved
    // false for a reparse point the volume cannot follow: the link itself
    // is asked, and it has no main stream.
    bool followLinks = true;
    int fd = -1; // the item open for reading where it is, else -1
};

// One data stream as a listing meets it.
struct ListedStream {
    std::string_view name; // UTF-8, without colons or type; empty for the main stream
    LONGLONG size = 0;
    // Empty where the bytes are read by opening "file:name" on the host;
    // else what the kind's readStreamBytes takes to read them.
    std::string_view attribute;
};

using StreamVisitor = FunctionRef<void(const ListedStream&)>;

struct VolumeKind {
    const char* name;

    // Hands every data stream of the item to `visit`: the main stream
    // first for what has one (ListMainStream), then each named stream in
    // the volume's order, with its size. A stream removed while the list
    // is read is left out. Returns 0 or the errno of a listing that
    // failed, in which case what was handed is to be dropped.
    int (*listStreams)(const VolumeItem& item, const StreamVisitor& visit);

    // Whether "file:name" reaches the stream even where a file of that
    // whole name exists (a volume that passes ':' to its streams).
    bool (*colonReachesStream)(const std::string& itemPath);

    // Resolves the stream path `parsed` of an existing item into `out`
    // (SetStreamOf, and the attribute the kind reads it from), or gives
    // the Win32 error: ERROR_INVALID_NAME where the kind has no such
    // stream to open. A stream path on an item not yet made is resolved
    // only by a kind that keeps `streamsOfNewFiles`.
    DWORD (*resolveStream)(const ParsedStreamPath& parsed, const StreamItem& item, ResolvedPath& out);

    // Whether a stream may be named on a file not yet made, which the open
    // then creates with it.
    bool streamsOfNewFiles;

    // Opens a stream this kind resolved: for reading, and for writing
    // where the kind can (elsewhere writing, truncating or creating gives
    // ERROR_INVALID_NAME, as a stream path on a file system without
    // streams does).
    OpenResult (*openStream)(const ResolvedPath& path, const OpenRequest& request);

    // The bytes of a stream the listing handed with an attribute (for the
    // backup walk); none with errno set. Kinds that hand none refuse.
    std::optional<std::string> (*readStreamBytes)(const std::string& itemPath, const char* attribute);

    // The note after "ok!" for an item on this volume: what its listing
    // leaves out and how to mount the volume so that it shows; empty where
    // nothing is out of reach.
    std::u16string (*statusNote)(const std::string& itemPath, bool followLinks);

    // Whether the stand-in keeps Windows share modes between opens here
    // (a server that keeps its own is left to do so).
    bool keepsShareModes;
};

// Hands the item's main stream to `visit` when it has one: a file or a
// special file (the size the volume keeps for it), never a folder or a
// reparse point the volume cannot follow. Returns 0 or the errno of stat.
int ListMainStream(const VolumeItem& item, const StreamVisitor& visit);

// For kinds that keep no stream out of reach, that read none of their own
// or that reach no named stream at all: the note is empty, no bytes are
// read (ENODATA), a stream path and an open are refused with
// ERROR_INVALID_NAME, and "file:name" never names a stream.
std::u16string NoStatusNote(const std::string& itemPath, bool followLinks);
std::optional<std::string> NoStreamBytes(const std::string& itemPath, const char* attribute);
DWORD RefuseStreamPath(const ParsedStreamPath& parsed, const StreamItem& item, ResolvedPath& out);
OpenResult RefuseStreamOpen(const ResolvedPath& path, const OpenRequest& request);
bool ColonNeverReachesStream(const std::string& itemPath);

} // namespace platform::posix
