// How a share mounted by the kernel's SMB client treats ':' in names, read
// from the mount table (the client shows its mapping options there).
#pragma once

#include <string>
#include <string_view>

namespace platform::posix {

// Whether the mount whose super options are `options` (comma-separated,
// as /proc/self/mountinfo gives them) maps ':' in a name to a private
// character: the client's default ("mapposix") or "mapchars".
bool OptionsMapColons(std::string_view options);

// Whether the share under hostPath is mounted so; then "file:name" names a
// file of that name, never a stream. A mount not found counts as mapping.
bool MountMapsColons(const std::string& hostPath);

} // namespace platform::posix
