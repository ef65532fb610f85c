// Locations a desktop hands over in a drop instead of paths (smb://,
// sftp://, mtp:// and other URIs a GTK file manager gives), read back
// through GIO, which made them: their local path, or why there is none.
// Holds no toolkit or platform header: GIO's own headers cannot stand
// beside Qt's or the stand-in's.
#pragma once

#include <string>

namespace forms::qt {

struct TLocationPath {
    std::string Path;         // the host's bytes; empty when there is none
    std::string NoPathReason; // UTF-8: why there is none, and what to do
};

// The local path GIO gives the URI `uri` (its encoded form).
TLocationPath LocalPathOfLocation(const std::string& uri);

} // namespace forms::qt
