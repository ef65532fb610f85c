// How a share mounted by the kernel's SMB client treats ':' in names and
// the server's inode numbers, read from the mount table (the client shows
// those options there).
#pragma once

#include <string>
#include <string_view>

namespace platform::posix {

// Whether the mount whose super options are `options` (comma-separated,
// as /proc/self/mountinfo gives them) maps ':' in a name to a private
// character: the client's default ("mapposix") or "mapchars".
bool OptionsMapColons(std::string_view options);

// Whether the mount takes the server's inode numbers (the client's
// default, shown as "serverino"; with noserverino nothing is shown): the
// server gives a file and its named streams one number, so the client
// would file a stream under its file and read the file's cached pages or
// handle for it.
bool OptionsShareInodes(std::string_view options);

// Whether the share under hostPath is mounted so that ':' is mapped; then
// "file:name" names a file of that name, never a stream. A mount not found
// counts as mapping.
bool MountMapsColons(const std::string& hostPath);

// Whether the named streams of the share under hostPath can be opened
// through its mount: ':' passed through and inode numbers of the client's
// own. Elsewhere "file:name" names a file of that name or reads the wrong
// bytes. A mount not found reaches none.
bool MountReachesShareStreams(const std::string& hostPath);

} // namespace platform::posix
