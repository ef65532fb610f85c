/*
 * Remembers one attribute walk per thread, tied to the stamp its item had. RememberOutOfReach
 * replaces the entry, and TakeOutOfReach empties it, stamps the path afresh and returns the
 * finding if the stamps agree.
 */
#include "platform/posix/walk_memo.h"

#include <utility>

namespace platform::posix {

namespace {

struct Memo {
    ItemStamp stamp;
    StreamsOutOfReach found;
};

thread_local std::optional<Memo> lastWalk;

} // namespace

bool ItemStamp::operator==(const ItemStamp& other) const
{
    return device == other.device && inode == other.inode && changed.tv_sec == other.changed.tv_sec
        && changed.tv_nsec == other.changed.tv_nsec && followLinks == other.followLinks;
}

std::optional<ItemStamp> StampOf(const std::string& hostPath, bool followLinks)
{
    struct stat st {};
    if ((followLinks ? ::stat(hostPath.c_str(), &st) : ::lstat(hostPath.c_str(), &st)) < 0)
        return std::nullopt;
    return ItemStamp{st.st_dev, st.st_ino, st.st_ctim, followLinks};
}

void RememberOutOfReach(const ItemStamp& stamp, StreamsOutOfReach found)
{
    lastWalk = Memo{stamp, std::move(found)};
}

std::optional<StreamsOutOfReach> TakeOutOfReach(const std::string& hostPath, bool followLinks)
{
    if (!lastWalk)
        return std::nullopt;
    Memo memo = std::move(*lastWalk);
    // Cleared ahead of the check, so a mismatch also ends the entry: asking about B after a walk
    // of A leaves nothing for a later question about A.
    lastWalk.reset();
    const auto now = StampOf(hostPath, followLinks);
    if (!now || !(*now == memo.stamp))
        return std::nullopt;
    return std::move(memo.found);
}

} // namespace platform::posix
