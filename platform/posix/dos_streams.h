// Named streams that a file server keeps as extended attributes of a file
// or folder on any Linux file system: Samba's streams_xattr writes stream
// "name" as "user.DosStream.name:$DATA" (or "user.DosStream.name" when it
// stores no stream type), its value the stream's bytes and one NUL.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/posix/win32_api.h"

namespace platform::posix {

// The stream name an attribute carries (UTF-8 as the attribute holds it,
// without prefix and type), or none when the attribute is no such stream or
// names one Windows cannot name (empty, or holding '/', '\' or ':').
std::optional<std::string_view> DosStreamName(std::string_view attribute);

// The stream's bytes in a value: without the trailing NUL the server adds
// (a value written by another program without one is taken whole).
std::string_view DosStreamBytes(std::string_view value);

// One stream as a listing meets it: its name, its attribute and its size
// (the value's length less its trailing NUL).
using DosStreamVisitor = std::function<void(std::string_view name, std::string_view attribute, LONGLONG size)>;

// Hands each stream of the file or folder at hostPath to `visit`, in the
// order the file system lists its attributes, a stream held in both forms
// once, as its typed attribute; a stream removed meanwhile is left out. Returns 0, or the errno of a listing or of an attribute that
// cannot be read (EACCES), in which case the streams handed so far are to
// be dropped. A file system without attributes has no streams.
int VisitDosStreams(const std::string& hostPath, bool followLinks, const DosStreamVisitor& visit);

// The attribute that holds stream `name` of hostPath (the typed form
// first), or none with errno set (ENODATA when there is none).
std::optional<std::string> FindDosStream(const std::string& hostPath, std::string_view name);

// The stream's bytes as the attribute now holds them; none with errno set.
std::optional<std::string> ReadDosStreamBytes(const std::string& hostPath, const char* attribute);

} // namespace platform::posix
