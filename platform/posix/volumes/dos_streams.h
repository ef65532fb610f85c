// Named streams kept as extended attributes of a file or folder, in either
// form: a file server's on any Linux file system
// (Samba's streams_xattr writes stream "name" as
// "user.DosStream.name:$DATA", or "user.DosStream.name" when it stores no
// stream type, its value the stream's bytes and one NUL), or ntfs-3g's
// (stream "name" is "user.name", its value the bytes alone; Linux reads no
// value over 64 KiB).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/function_ref.h"
#include "platform/posix/win32_api.h"

namespace platform::posix {

// Whose attributes hold the streams.
enum class AttributeForm {
    Server, // a file server's: "user.DosStream.NAME[:$DATA]", the bytes and a NUL
    Ntfs,   // ntfs-3g's: "user.NAME", the bytes alone
};

// The stream name an attribute carries (UTF-8 as the attribute holds it,
// without prefix and type), or none when the attribute is no such stream or
// names one Windows cannot name (empty, or holding '/', '\' or ':').
std::optional<std::string_view> DosStreamName(std::string_view attribute);

// The stream's bytes in a value: without the trailing NUL the server adds
// (a value written by another program without one is taken whole).
std::string_view DosStreamBytes(std::string_view value);

// The stream name an attribute carries in an attribute form, or none
// (as DosStreamName for a file server's).
std::optional<std::string_view> AttributeStreamName(AttributeForm form, std::string_view attribute);

// One stream as a listing meets it: its name, its attribute and its size
// (a file server's value's length less its trailing NUL).
using DosStreamVisitor = FunctionRef<void(std::string_view name, std::string_view attribute, LONGLONG size)>;
// What the attributes hold but cannot give: streams over 64 KiB, whose size
// and bytes Linux does not read (named in the list's order), or every
// stream, when the list of attribute names is longer than the 64 KiB Linux
// reads in one piece.
struct StreamsOutOfReach {
    std::vector<std::string> overLimit;
    bool listTooLong = false;
    bool operator==(const StreamsOutOfReach&) const = default;
};

// Hands each stream of the file or folder at hostPath kept in the form's
// attributes to `visit` (and notes in `outOfReach` what cannot be read), in
// the order the file system lists its attributes (a file server's stream
// held in both forms once, as its typed attribute); a stream removed
// meanwhile is left out. Returns 0, or the errno of a listing or of an
// attribute that cannot be read (EACCES), in which case the streams handed
// so far are to be dropped. A failure that only means the item keeps no
// such attributes (NoAttributeStreamsHere) is no error: no streams.
int VisitAttributeStreams(AttributeForm form, const std::string& hostPath, bool followLinks,
                          const DosStreamVisitor& visit, StreamsOutOfReach* outOfReach = nullptr);

// What ntfs-3g's attributes of hostPath hold out of reach. The last walk
// over the same unchanged item on this thread answers when there was one
// (a drop lists the streams, then tells what was left out), so that each
// value of 64 KiB is read once.
StreamsOutOfReach NtfsStreamsOutOfReach(const std::string& hostPath, bool followLinks);

// The attribute that holds stream `name` of hostPath in the form (a file
// server's typed form first), or none with errno set (ENODATA when there
// is none).
std::optional<std::string> FindAttributeStream(AttributeForm form, const std::string& hostPath,
                                               std::string_view name);

// The stream's bytes as the attribute now holds them; none with errno set
// (E2BIG for one over 64 KiB).
std::optional<std::string> ReadAttributeStreamBytes(AttributeForm form, const std::string& hostPath,
                                                    const char* attribute);

} // namespace platform::posix
