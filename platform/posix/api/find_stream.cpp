// FindFirstStreamW, FindNextStreamW and FindClose: the data streams of a
// file or folder, the main stream first for files, then each named stream
// in the volume's order.
#include <algorithm>
#include <vector>

#include "platform/posix/errors.h"
#include "platform/posix/find_handle.h"
#include "platform/posix/stream_path.h"
#include "platform/posix/volumes/choose_kind.h"
#include "platform/wide.h"

using namespace platform::posix;

namespace {

// A stream found; its name (":name:$DATA", or "::$DATA" for the main
// stream) is kept in the handle's text, all names in one piece.
struct StreamEntry {
    LONGLONG size = 0;
    std::size_t nameAt = 0;
    std::size_t nameLength = 0;
};

struct FoundStreams {
    std::vector<StreamEntry> entries;
    std::u16string names;
};

constexpr auto FindStreamKind = KernelObject::Kind::FindStream;

void Fill(const StreamEntry& entry, WIN32_FIND_STREAM_DATA* data, std::u16string_view names)
{
    data->StreamSize.QuadPart = entry.size;
    constexpr std::size_t capacity = sizeof(data->cStreamName) / sizeof(WCHAR);
    const std::size_t length = std::min(entry.nameLength, capacity - 1);
    std::copy_n(names.data() + entry.nameAt, length, data->cStreamName);
    data->cStreamName[length] = 0;
}

// Every data stream of the item, as its kind of volume lists them.
DWORD ListStreams(const ResolvedPath& item, FoundStreams& found)
{
    const auto choice = ChooseVolumeKind(item.file, !item.unfollowable);
    if (choice.error)
        return Win32ErrorForPath(choice.error, item.file);
    const int error = choice.kind->listStreams({item.file, !item.unfollowable}, [&](const ListedStream& stream) {
        const std::size_t at = found.names.size();
        if (stream.name.empty())
            found.names += u"::$DATA";
        else
            AppendListedStreamName(found.names, stream.name);
        found.entries.push_back({stream.size, at, found.names.size() - at});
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
    return NextFromFindHandle<FindStreamKind, StreamEntry>(
        hFindStream, ERROR_HANDLE_EOF, static_cast<WIN32_FIND_STREAM_DATA*>(lpFindStreamData), Fill);
}

BOOL FindClose(HANDLE hFindFile)
{
    if (RemoveHandle(hFindFile, KernelObject::Kind::FindStream)
        || RemoveHandle(hFindFile, KernelObject::Kind::FindFile))
        return TRUE;
    return Fail(ERROR_INVALID_HANDLE, FALSE);
}
