// The findings of the last walk over an item's attributes on this thread,
// kept for one later question about the same item while it is unchanged
// (its device, inode and change time as before the walk).
#pragma once

#include <optional>
#include <string>

#include <sys/stat.h>

#include "platform/posix/dos_streams.h"

namespace platform::posix {

struct ItemStamp {
    dev_t device = 0;
    ino_t inode = 0;
    timespec changed{};
    bool followLinks = true;
    bool operator==(const ItemStamp& other) const;
};

// The item's stamp now; none when it cannot be asked.
std::optional<ItemStamp> StampOf(const std::string& hostPath, bool followLinks);

void RememberOutOfReach(const ItemStamp& stamp, StreamsOutOfReach found);

// What the last walk found when it walked this very item unchanged since;
// handed out once.
std::optional<StreamsOutOfReach> TakeOutOfReach(const std::string& hostPath, bool followLinks);

} // namespace platform::posix
