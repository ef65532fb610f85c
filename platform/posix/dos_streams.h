// Named streams that a file server keeps as extended attributes of a file
// or folder on any Linux file system: Samba's streams_xattr writes stream
// "name" as "user.DosStream.name:$DATA" (or "user.DosStream.name" when it
// stores no stream type), its value the stream's bytes and one NUL.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/win32_api.h"

namespace platform::posix {

struct DosStream {
    std::string name;      // UTF-8 as the attribute holds it, without prefix and type
    std::string attribute; // the whole attribute name
    LONGLONG size = 0;     // the value's length less its trailing NUL
};

struct DosStreamsResult {
    int error = 0; // errno of a failed listing or reading; 0 when read
    std::vector<DosStream> streams;
};

// The stream name an attribute carries, or none when the attribute is no
// such stream or names one Windows cannot name (empty, or holding '/',
// '\' or ':').
std::optional<std::string> DosStreamName(std::string_view attribute);

// The stream's bytes in a value: without the trailing NUL the server adds
// (a value written by another program without one is taken whole).
std::string_view DosStreamBytes(std::string_view value);

// The streams of the file or folder at hostPath, in the order the file
// system lists its attributes. A stream removed while it is read is left
// out; an attribute that cannot be read (EACCES) fails the whole listing.
DosStreamsResult ReadDosStreams(const std::string& hostPath, bool followLinks = true);

// The attribute that holds stream `name` of hostPath (the typed form
// first), or none with errno set (ENODATA when there is none).
std::optional<std::string> FindDosStream(const std::string& hostPath, std::string_view name);

// The stream's bytes as the attribute now holds them; none with errno set.
std::optional<std::string> ReadDosStreamBytes(const std::string& hostPath, const std::string& attribute);

} // namespace platform::posix
