#include "tests/support/drop_handle.h"

#include <algorithm>
#include <cstring>

namespace testsupport {

namespace {
std::vector<HGLOBAL> made;
} // namespace

// A DROPFILES block with wide paths, each NUL-terminated, and a final NUL
// (two NULs when there is no path at all).
HDROP NewDropHandle(const std::vector<std::u16string>& paths)
{
    std::size_t chars = paths.empty() ? 2 : 1;
    for (const auto& path : paths)
        chars += path.size() + 1;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + chars * sizeof(WCHAR));
    if (!memory)
        return nullptr;
    auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    auto* cursor = reinterpret_cast<char16_t*>(reinterpret_cast<BYTE*>(header) + sizeof(DROPFILES));
    for (const auto& path : paths) {
        std::memcpy(cursor, path.c_str(), (path.size() + 1) * sizeof(char16_t));
        cursor += path.size() + 1;
    }
    GlobalUnlock(memory);
    made.push_back(memory);
    return static_cast<HDROP>(memory);
}

// DragFinish frees the block; a freed handle has no size any more.
std::size_t UnfinishedDropHandles()
{
    made.erase(std::remove_if(made.begin(), made.end(), [](HGLOBAL h) { return GlobalSize(h) == 0; }),
               made.end());
    return made.size();
}

bool DropCanHoldEmptyItems() { return false; }

} // namespace testsupport
