// The shell, COM and window-message functions the program calls: the
// system's on Windows, the stand-in in posix/ elsewhere.
#pragma once

#include <string>
#include <vector>

#include "platform/win32.h"

#if defined(_WIN32)
#include "win/shell_api.h"
#else
#include "posix/shell_api.h"
#endif

namespace platform {

// The drop block the shell hands to WM_DROPFILES, holding `paths` in this
// order; nullptr when memory runs out. DragFinish frees it.
HDROP NewDropBlock(const std::vector<std::u16string>& paths);

// What a dropped item was handed over as when the desktop gave a location
// rather than a path (a URI such as "smb://server/share/f.txt"): the
// location, to be shown in place of the path, and, when the location has
// no local path, why and what to do. The item's path (DragQueryFileW) is
// the location's local path, or empty. On Windows every dropped item is a
// path, and both parts are empty.
struct TDropLocation {
    std::u16string Location;
    std::u16string NoPathReason;
};

// The location of item `index` of a drop; empty parts for a dropped path.
TDropLocation DroppedLocation(HDROP drop, UINT index);

#if !defined(_WIN32)
// The stand-in's drop block of items that may be locations: each with its
// local path (empty when the location has none).
struct TDroppedItem {
    std::u16string Path;
    TDropLocation From;
};
HDROP NewDropBlock(const std::vector<TDroppedItem>& items);
#endif

} // namespace platform
