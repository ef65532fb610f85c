/*
 * Packs a list of paths into one movable global block, measuring the list in a first pass and
 * copying behind a DROPFILES header in a second.
 */
#include "platform/shell.h"

#include <cstring>

namespace platform {

HDROP NewDropBlock(const std::vector<std::u16string>& paths)
{
    // Paths "a" and "bc" need 1 + 2 + 3 = 6 units; the starting unit is the final NUL, which no
    // copy writes and GMEM_ZEROINIT supplies.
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
    return static_cast<HDROP>(memory);
}

} // namespace platform

namespace platform {

// The shell's drop block holds paths only.
TDropLocation DroppedLocation(HDROP, UINT) { return {}; }

} // namespace platform
