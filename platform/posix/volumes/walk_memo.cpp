/*
 * Keeps two independent one-entry memos per thread, one for attribute walks and one for share
 * listings, each storing a finding beside the stamp of its item. A Remember function fills the
 * slot with a stamp taken before the walk. The matching Take function stamps the path again and
 * returns the finding only when both stamps are equal.
 */
#include "platform/posix/volumes/walk_memo.h"

#include <utility>

namespace platform::posix {

namespace {

// One finding of type Found: kept with the item's stamp, handed out once
// while the item is unchanged.
template <class Found>
class Kept {
public:
    // Overwrites an earlier finding even if nobody asked for it.
    void Keep(const ItemStamp& stamp, Found found) { memo_ = Memo{stamp, std::move(found)}; }

    std::optional<Found> Take(const std::string& hostPath, bool followLinks)
    {
        if (!memo_)
            return std::nullopt;
        // The slot is emptied before the stamps are compared, so a question about another item, or
        // a failed stat, uses up the finding too.
        Memo memo = std::move(*memo_);
        memo_.reset();
        const auto now = StampOf(hostPath, followLinks);
        if (!now || !(*now == memo.stamp))
            return std::nullopt;
        return std::move(memo.found);
    }

private:
    struct Memo {
        ItemStamp stamp;
        Found found;
    };
    std::optional<Memo> memo_;
};

thread_local Kept<StreamsOutOfReach> lastAttributeWalk;
thread_local Kept<ShareListingSeen> lastShareListing;

} // namespace

bool ItemStamp::operator==(const ItemStamp& other) const
{
    // For a plain file both ways of asking give the same inode and times, yet stamps that differ
    // in followLinks still do not match.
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

std::optional<ItemStamp> StampOf(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) < 0)
        return std::nullopt;
    return ItemStamp{st.st_dev, st.st_ino, st.st_ctim, true};
}

void RememberOutOfReach(const ItemStamp& stamp, StreamsOutOfReach found)
{
    lastAttributeWalk.Keep(stamp, std::move(found));
}

std::optional<StreamsOutOfReach> TakeOutOfReach(const std::string& hostPath, bool followLinks)
{
    return lastAttributeWalk.Take(hostPath, followLinks);
}

void RememberShareListing(const ItemStamp& stamp, ShareListingSeen seen)
{
    lastShareListing.Keep(stamp, seen);
}

std::optional<ShareListingSeen> TakeShareListing(const std::string& hostPath)
{
    // A listing kept under a stamp with followLinks false would not be handed out here.
    return lastShareListing.Take(hostPath, true);
}

} // namespace platform::posix
