// FindFirstStreamW, FindNextStreamW and FindClose: the data streams of a
// file or folder, the main stream first for files, then each named stream
// in the volume's order.
#include <algorithm>
#include <cerrno>
#include <vector>

#include <sys/stat.h>

#include "platform/posix/dos_streams.h"
#include "platform/posix/errors.h"
#include "platform/posix/find_handle.h"
#include "platform/posix/share_streams.h"
#include "platform/posix/stream_layout.h"
#include "platform/posix/stream_path.h"
#include "platform/posix/streams_list.h"
#include "platform/wide.h"

using namespace platform::posix;

namespace {

struct StreamEntry {
    LONGLONG size = 0;
    std::u16string name; // ":name:$DATA", or "::$DATA" for the main stream
};

constexpr auto FindStreamKind = KernelObject::Kind::FindStream;

void Fill(const StreamEntry& entry, WIN32_FIND_STREAM_DATA* data)
{
    data->StreamSize.QuadPart = entry.size;
    constexpr std::size_t capacity = sizeof(data->cStreamName) / sizeof(WCHAR);
    const std::size_t length = std::min(entry.name.size(), capacity - 1);
    std::copy_n(entry.name.data(), length, data->cStreamName);
    data->cStreamName[length] = 0;
}

// Appends the streams kept in the layout's attributes of the item.
DWORD AppendAttributeStreams(StreamLayout layout, const ResolvedPath& item, std::vector<StreamEntry>& entries)
{
    const int error = VisitAttributeStreams(layout, item.file, !item.unfollowable,
                                            [&](std::string_view name, std::string_view, LONGLONG size) {
                                                entries.push_back({size, ListedStreamName(name)});
                                            });
    return error ? Win32ErrorForPath(error, item.file) : ERROR_SUCCESS;
}

// Appends the volume's own named streams ("file:name").
DWORD AppendVolumeStreams(const ResolvedPath& item, std::vector<StreamEntry>& entries)
{
    const auto list = ReadStreamsList(item.file, !item.unfollowable);
    if (list.support == StreamSupport::Error)
        return Win32ErrorForPath(list.error, item.file);
    for (const auto& name : list.names) {
        struct stat st {};
        if (::lstat((item.file + ":" + name).c_str(), &st) < 0)
            continue; // removed since the list was read
        entries.push_back({st.st_size, ListedStreamName(name)});
    }
    return ERROR_SUCCESS;
}

// Appends the streams a share's server lists; none where it refuses to.
DWORD AppendShareStreams(const ResolvedPath& item, std::vector<StreamEntry>& entries)
{
    for (const auto& stream : ListShareStreams(item.file).streams)
        entries.push_back({stream.size, ListedStreamName(stream.name)});
    return ERROR_SUCCESS;
}

// Appends the named streams where the volume's layout keeps them. Returns
// 0 or the Win32 error.
DWORD AppendNamedStreams(const ResolvedPath& item, std::vector<StreamEntry>& entries)
{
    const auto where = ChooseStreamLayout(item.file, !item.unfollowable);
    if (where.error)
        return Win32ErrorForPath(where.error, item.file);
    switch (where.layout) {
    case StreamLayout::VolumeStreams: return AppendVolumeStreams(item, entries);
    case StreamLayout::HiddenByMount: return ERROR_SUCCESS;
    case StreamLayout::ShareStreams: return AppendShareStreams(item, entries);
    default: return AppendAttributeStreams(where.layout, item, entries);
    }
}

// The main stream first, for what has one: a file, or a special file
// (FIFO, socket, device: the size of what the volume stores for it, taken
// without opening it). A folder has none, nor has a reparse point the
// volume cannot follow, whose own size is only that of its link text.
DWORD ListStreams(const ResolvedPath& item, std::vector<StreamEntry>& entries)
{
    if (!item.unfollowable) {
        struct stat st {};
        if (::stat(item.file.c_str(), &st) < 0)
            return Win32ErrorForPath(errno, item.file);
        if (!S_ISDIR(st.st_mode))
            entries.push_back({st.st_size, u"::$DATA"});
    }
    return AppendNamedStreams(item, entries);
}

} // namespace

HANDLE FindFirstStreamW(LPCWSTR lpFileName, STREAM_INFO_LEVELS InfoLevel, LPVOID lpFindStreamData, DWORD dwFlags)
{
    if (InfoLevel != FindStreamInfoStandard || dwFlags != 0 || !lpFindStreamData || !lpFileName)
        return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    ResolvedPath path;
    if (const DWORD error = ResolvePath(platform::FromWide(lpFileName), path))
        return Fail(error, INVALID_HANDLE_VALUE);
    std::vector<StreamEntry> entries;
    if (const DWORD error = ListStreams(path, entries))
        return Fail(error, INVALID_HANDLE_VALUE);
    return OpenFindHandle<FindStreamKind>(std::move(entries), ERROR_HANDLE_EOF,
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
