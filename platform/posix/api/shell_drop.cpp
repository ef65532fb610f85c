// Drop blocks of the stand-in: the dropped paths, owned until DragFinish.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/shell.h"
#include "platform/shell_testseam.h"

struct HDROP__ {
    std::vector<std::u16string> Paths;
};

namespace {
std::atomic<std::size_t> unfinishedDrops{0};
}

namespace platform {

HDROP NewDropBlock(const std::vector<std::u16string>& paths)
{
    auto* drop = new HDROP__{paths};
    ++unfinishedDrops;
    return drop;
}

} // namespace platform

std::size_t platform::testseam::UnfinishedDropHandles() { return unfinishedDrops; }

// With iFile 0xFFFFFFFF: the number of paths. With no buffer: the length
// of path iFile in characters. Otherwise copies at most cch - 1 characters
// and a NUL, and returns the number copied.
UINT DragQueryFileW(HDROP hDrop, UINT iFile, LPWSTR lpszFile, UINT cch)
{
    if (!hDrop)
        return 0;
    if (iFile == 0xFFFFFFFFu)
        return static_cast<UINT>(hDrop->Paths.size());
    if (iFile >= hDrop->Paths.size())
        return 0;
    const std::u16string& path = hDrop->Paths[iFile];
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
