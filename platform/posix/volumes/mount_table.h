// The mount table (/proc/self/mountinfo), read by libmount: which file
// system a device holds, and its options, without asking the file system
// itself (statfs on a network or FUSE mount asks its server). The table is
// kept between calls and read again only when the kernel says it changed
// (the file polls POLLPRI after each mount or unmount in the namespace).
#pragma once

#include <string>
#include <string_view>

#include <sys/types.h>

namespace platform::posix {

struct MountTableEntry {
    std::string type;         // "cifs", "smb3", "ntfs3", "fuseblk", …
    std::string superOptions; // comma-separated, as the file system shows them
    std::string target;       // where it is mounted
};

// One line of the table: the entry when it is the mount of `device`
// ("MAJ:MIN").
bool ReadMountInfoLine(std::string_view line, std::string_view device, MountTableEntry& entry);

// The entry of the mount of `device` (a stat's st_dev); false when the
// table cannot be read or has none. Where a device is mounted more than
// once, its first mount in the table answers.
bool FindMountOf(dev_t device, MountTableEntry& entry);

} // namespace platform::posix
