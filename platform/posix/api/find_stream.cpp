// FindFirstStreamW, FindNextStreamW and FindClose: the data streams of a
// file or folder, the main stream first for files, then each named stream
// in the volume's order.
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/posix/errors.h"
#include "platform/posix/find_handle.h"
#include "platform/posix/stream_path.h"
#include "platform/posix/volumes/choose_kind.h"
#include "platform/wide.h"

using namespace platform::posix;

namespace {

// A stream found; its name (":name:$DATA", or "::$DATA" for the main
// stream) is kept in the handle's name blocks.
struct StreamEntry {
    LONGLONG size = 0;
    const char16_t* name = nullptr;
    std::size_t nameLength = 0;
};

// The names of a listing, in blocks that never move once made: each name
// is written once, in place, and never copied again nor cleared first as
// the listing grows.
class NameBlocks {
public:
    // Room for `units` units.
    char16_t* RoomFor(std::size_t units)
    {
        if (left_ < units) {
            nextBlock_ = std::min(2 * nextBlock_, LargestBlock);
            left_ = std::max(units, nextBlock_);
            blocks_.push_back(std::make_unique_for_overwrite<char16_t[]>(left_));
            at_ = blocks_.back().get();
        }
        return at_;
    }
    // Keeps the first `units` of the room given last; returns where they are.
    const char16_t* Keep(std::size_t units)
    {
        const char16_t* const kept = at_;
        at_ += units;
        left_ -= units;
        return kept;
    }

private:
    static constexpr std::size_t LargestBlock = 8192;
    std::vector<std::unique_ptr<char16_t[]>> blocks_;
    char16_t* at_ = nullptr;
    std::size_t left_ = 0;
    std::size_t nextBlock_ = 128;
};

struct FoundStreams {
    std::vector<StreamEntry> entries;
    NameBlocks names;
};

constexpr std::u16string_view MainStreamName = u"::$DATA";

constexpr auto FindStreamKind = KernelObject::Kind::FindStream;

void Fill(const StreamEntry& entry, WIN32_FIND_STREAM_DATA* data, const NameBlocks&)
{
    data->StreamSize.QuadPart = entry.size;
    constexpr std::size_t capacity = sizeof(data->cStreamName) / sizeof(WCHAR);
    const std::size_t length = std::min(entry.nameLength, capacity - 1);
    std::copy_n(entry.name, length, data->cStreamName);
    data->cStreamName[length] = 0;
}

// Every data stream of the item, as its kind of volume lists them.
DWORD ListStreams(const ResolvedPath& item, FoundStreams& found)
{
    const auto choice = ChooseVolumeKind(item.file, !item.unfollowable);
    if (choice.error)
        return Win32ErrorForPath(choice.error, item.file);
    const int error = choice.kind->listStreams({item.file, !item.unfollowable}, [&](const ListedStream& stream) {
        const std::size_t length = stream.name.empty()
            ? MainStreamName.copy(found.names.RoomFor(MainStreamName.size()), MainStreamName.size())
            : WriteListedStreamName(stream.name, found.names.RoomFor(ListedStreamNameRoom(stream.name)));
        found.entries.push_back({stream.size, found.names.Keep(length), length});
    });
    return error ? Win32ErrorForPath(error, item.file) : ERROR_SUCCESS;
}

} // namespace

HANDLE FindFirstStreamW(LPCWSTR lpFileName, STREAM_INFO_LEVELS InfoLevel, LPVOID lpFindStreamData, DWORD dwFlags)
{
    if (InfoLevel != FindStreamInfoStandard || dwFlags != 0 || !lpFindStreamData || !lpFileName)
        return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    ResolvedPath path;
    if (const DWORD error = ResolvePath(PathArgument(lpFileName), path))
        return Fail(error, INVALID_HANDLE_VALUE);
    FoundStreams found;
    if (const DWORD error = ListStreams(path, found))
        return Fail(error, INVALID_HANDLE_VALUE);
    return OpenFindHandle<FindStreamKind>(std::move(found.entries), std::move(found.names), ERROR_HANDLE_EOF,
                                          static_cast<WIN32_FIND_STREAM_DATA*>(lpFindStreamData), Fill);
}

BOOL FindNextStreamW(HANDLE hFindStream, LPVOID lpFindStreamData)
{
    return NextFromFindHandle<FindStreamKind, StreamEntry, NameBlocks>(
        hFindStream, ERROR_HANDLE_EOF, static_cast<WIN32_FIND_STREAM_DATA*>(lpFindStreamData), Fill);
}

BOOL FindClose(HANDLE hFindFile)
{
    if (RemoveHandle(hFindFile, KernelObject::Kind::FindStream)
        || RemoveHandle(hFindFile, KernelObject::Kind::FindFile))
        return TRUE;
    return Fail(ERROR_INVALID_HANDLE, FALSE);
}
