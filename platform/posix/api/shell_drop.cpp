// Drop blocks of the stand-in: the dropped paths, and the locations some
// of them were handed over as, owned until DragFinish.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/shell.h"
#include "platform/shell_testseam.h"

struct HDROP__ {
    std::vector<platform::TDroppedItem> Items;
};

namespace {
std::atomic<std::size_t> unfinishedDrops{0};
}

namespace platform {

HDROP NewDropBlock(const std::vector<TDroppedItem>& items)
{
    auto* drop = new HDROP__{items};
    ++unfinishedDrops;
    return drop;
}

HDROP NewDropBlock(const std::vector<std::u16string>& paths)
{
    std::vector<TDroppedItem> items;
    items.reserve(paths.size());
    for (const auto& path : paths)
        items.push_back({path, {}});
    return NewDropBlock(items);
}

TDropLocation DroppedLocation(HDROP drop, UINT index)
{
    if (!drop || index >= drop->Items.size())
        return {};
    return drop->Items[index].From;
}

} // namespace platform

std::size_t platform::testseam::UnfinishedDropHandles() { return unfinishedDrops; }

// With iFile 0xFFFFFFFF: the number of items. With no buffer: the length
// of the path of item iFile in characters (0 for a location without one).
// Otherwise copies at most cch - 1 characters and a NUL, and returns the
// number copied.
UINT DragQueryFileW(HDROP hDrop, UINT iFile, LPWSTR lpszFile, UINT cch)
{
    if (!hDrop)
        return 0;
    if (iFile == 0xFFFFFFFFu)
        return static_cast<UINT>(hDrop->Items.size());
    if (iFile >= hDrop->Items.size())
        return 0;
    const std::u16string& path = hDrop->Items[iFile].Path;
    if (!lpszFile)
        return static_cast<UINT>(path.size());
    if (cch == 0)
        return 0;
    const std::size_t copied = std::min<std::size_t>(path.size(), cch - 1);
    std::memcpy(lpszFile, path.data(), copied * sizeof(char16_t));
    lpszFile[copied] = 0;
    return static_cast<UINT>(copied);
}

void DragFinish(HDROP hDrop)
{
    if (!hDrop)
        return;
    delete hDrop;
    --unfinishedDrops;
}
