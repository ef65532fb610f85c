// The named streams of a file on an ntfs-3g volume, read from the extended
// attribute "ntfs.streams.list": UTF-8 names separated by NUL bytes, no
// trailing NUL, empty when there are none.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::posix {

// Splits the attribute's value into names. An empty value has none; empty
// names (doubled or trailing NULs, which the volume never writes) are dropped.
std::vector<std::string> ParseStreamsList(std::string_view value);

// Whether the file system under a path keeps named streams.
enum class StreamSupport { Supported, Unsupported, Error };

struct StreamsListResult {
    StreamSupport support = StreamSupport::Error;
    int error = 0; // errno when support is Error
    std::vector<std::string> names;
};

// Reads the list of the file or folder at hostPath. A file system without
// named streams gives Unsupported and no names. Without `followLinks` a
// symbolic link is asked itself (a reparse point the volume cannot follow
// keeps its own streams).
StreamsListResult ReadStreamsList(const std::string& hostPath, bool followLinks = true);

} // namespace platform::posix
