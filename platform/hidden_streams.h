// Whether the volume under a path hides the named streams it holds: NTFS
// mounted in a way that does not show them as "file:name". Linux only;
// Windows always shows them.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// A note to put after the status "ok!" when `path` lies on such a volume,
// telling how to mount it so that its streams show; empty everywhere else.
std::u16string HiddenStreamsNote(std::u16string_view path);

} // namespace platform
