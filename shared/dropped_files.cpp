#include "shared/dropped_files.h"

#include <new>

#include "platform/runtime/filestream.h"
#include "platform/shell.h"

namespace shared {

namespace {

constexpr UINT DropCountQuery = 0xFFFFFFFFu;
// Every attribute except the volume label.
constexpr DWORD SearchAttributes = 0x1F7;
constexpr DWORD VolumeLabelAttribute = 0x08;

// Keeps the system from showing its own error boxes (insert a disk, …)
// while paths are probed; the previous mode comes back on every path.
class CriticalErrorsSuppressed {
public:
    CriticalErrorsSuppressed() : previous_(SetErrorMode(SEM_FAILCRITICALERRORS)) {}
    ~CriticalErrorsSuppressed() { SetErrorMode(previous_); }
    CriticalErrorsSuppressed(const CriticalErrorsSuppressed&) = delete;
    CriticalErrorsSuppressed& operator=(const CriticalErrorsSuppressed&) = delete;

private:
    UINT previous_;
};

// Finishes the drop however the reading of it ends.
class DropFinisher {
public:
    explicit DropFinisher(HDROP drop) : drop_(drop) {}
    ~DropFinisher() { DragFinish(drop_); }
    DropFinisher(const DropFinisher&) = delete;
    DropFinisher& operator=(const DropFinisher&) = delete;

private:
    HDROP drop_;
};

bool IsSearched(const WIN32_FIND_DATAW& entry)
{
    return (entry.dwFileAttributes & ~SearchAttributes & VolumeLabelAttribute) == 0;
}

// Whether a file search for `path` finds a file or folder.
bool FileSearchFinds(const std::u16string& path)
{
    WIN32_FIND_DATAW entry{};
    const HANDLE search = FindFirstFileW(platform::Wide(path), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    bool found = IsSearched(entry);
    while (!found && FindNextFileW(search, &entry))
        found = IsSearched(entry);
    FindClose(search);
    return found;
}

// The path of one dropped item, expanded when the file system finds it;
// none for an item without a path.
std::optional<std::u16string> DroppedPath(HDROP drop, UINT index)
{
    const UINT length = DragQueryFileW(drop, index, nullptr, 0);
    if (length == 0)
        return std::nullopt;
    std::u16string buffer(length + 1, u'\0');
    DragQueryFileW(drop, index, platform::Wide(buffer.data()), length + 1);
    std::u16string path = platform::FromWideBounded(platform::Wide(buffer.data()), length + 1);
    if (FileSearchFinds(path))
        path = runtime::ExpandFileName(path);
    return path;
}

// A dropped item: its path, shown as itself or as the location the desktop
// handed over; a location without a path is kept with the reason.
std::optional<TDroppedFile> DroppedItem(HDROP drop, UINT index)
{
    const auto path = DroppedPath(drop, index);
    platform::TDropLocation from = platform::DroppedLocation(drop, index);
    if (!path && from.Location.empty())
        return std::nullopt;
    if (!path)
        return TDroppedFile{{}, std::move(from.Location), std::move(from.NoPathReason)};
    return TDroppedFile{*path, from.Location.empty() ? *path : std::move(from.Location), {}};
}

TDroppedFiles DroppedItems(HDROP drop, UINT count)
{
    TDroppedFiles items;
    const CriticalErrorsSuppressed suppressed;
    for (UINT index = 0; index < count; ++index) {
        try {
            if (auto item = DroppedItem(drop, index))
                items.push_back(std::move(*item));
        } catch (const std::bad_alloc&) {
            // An item that cannot be held is left out; the others still come.
        }
    }
    return items;
}

} // namespace

std::optional<TDroppedFiles> GetDroppedFiles(forms::TMessage& message)
{
    const auto drop = reinterpret_cast<HDROP>(message.WParam);
    const DropFinisher finisher(drop);
    message.Result = 0;
    const UINT count = DragQueryFileW(drop, DropCountQuery, nullptr, 0);
    if (count == 0)
        return std::nullopt;
    return DroppedItems(drop, count);
}

} // namespace shared
