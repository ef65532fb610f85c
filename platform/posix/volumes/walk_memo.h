// The findings of the last walk over an item's streams on this thread (its
// attributes, or a share server's list), kept for one later question about
// the same item while it is unchanged (its device, inode and change time as
// before the walk): a drop lists the rows, then its note asks again.
#pragma once

#include <optional>
#include <string>

#include <sys/stat.h>

#include "platform/posix/volumes/dos_streams.h"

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
// The same of an open item, as its path with links followed would give.
std::optional<ItemStamp> StampOf(int fd);

void RememberOutOfReach(const ItemStamp& stamp, StreamsOutOfReach found);

// What the last walk found when it walked this very item unchanged since;
// handed out once.
std::optional<StreamsOutOfReach> TakeOutOfReach(const std::string& hostPath, bool followLinks);

// What a share's server answered when its streams were listed.
struct ShareListingSeen {
    int error = 0; // errno of a refused query
    bool anyStream = false;
    bool operator==(const ShareListingSeen&) const = default;
};

void RememberShareListing(const ItemStamp& stamp, ShareListingSeen seen);

// The last share listing of this very item unchanged since (links
// followed); handed out once.
std::optional<ShareListingSeen> TakeShareListing(const std::string& hostPath);

} // namespace platform::posix
