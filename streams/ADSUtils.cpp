// The find-first / find-next / close enumeration over TFindStreamData and
// its choice between the find-stream functions and the backup walk.
#include "streams/ADSUtils.h"

#include "streams/Kernel32.h"

namespace ads {

namespace {

constexpr DWORD FindDataNameLength = sizeof(WIN32_FIND_STREAM_DATA::cStreamName) / sizeof(WCHAR);
// In bytes; ReadName replaces the buffer when a longer name comes.
constexpr DWORD FirstNameBufferSize = 296;

void ReportFindData(TFindStreamData& data)
{
    platform::AssignFromWideBounded(data.Name, data.FindData.cStreamName, FindDataNameLength);
    data.Size = data.FindData.StreamSize.QuadPart;
}

bool FindFirstWithStreamApi(const std::u16string& path, TFindStreamData& data)
{
    data.Handle = FindFirstStreamProc(platform::Wide(path), FindStreamInfoStandard, &data.FindData, 0);
    if (data.Handle == INVALID_HANDLE_VALUE)
        return false;
    ReportFindData(data);
    return true;
}

bool FindFirstWithBackupWalk(const std::u16string& path, TFindStreamData& data)
{
    // Allocated before the item is opened, so running out of memory leaves no handle to close.
    EnsureNameBuffer(data.NameBuf, data.NameBufSize, FirstNameBufferSize);
    if (!data.NameBuf) {
        Kernel32().SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    data.Handle = Kernel32().CreateFileW(platform::Wide(path), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (data.Handle == INVALID_HANDLE_VALUE)
        return false;
    // A reused record may still hold the last head of an earlier walk; with size 0 the first step
    // skips nothing and reads from the start.
    data.StreamHeader.Size.QuadPart = 0;
    // When this fails the handle stays open, and AdsFindClose or the next AdsFindFirst on the
    // record releases it.
    return BackupReadNextStream(data);
}

// Releases the backup context of the walk; true when the system did.
bool AbortBackupWalk(TFindStreamData& data)
{
    DWORD ignored = 0;
    // The abort call frees the context through the handle, so it has to come before CloseHandle.
    const bool aborted = Kernel32().BackupRead(data.Handle, nullptr, 0, &ignored, TRUE, FALSE, &data.Context) != FALSE;
    data.Context = nullptr;
    Kernel32().CloseHandle(data.Handle);
    return aborted;
}

} // namespace

bool AdsFindFirst(const std::u16string& path, TFindStreamData& data)
{
    // A record still holding an earlier enumeration gives it back first,
    // so its handle and buffer are not lost.
    AdsFindClose(data);
    // Kept in the record because next and close must follow the strategy that opened the handle,
    // even if ForceBackupRead changes meanwhile.
    data.UseFindStreamAPI = FindStreamApiCanExist() && !ForceBackupRead;
    data.Context = nullptr;
    if (data.UseFindStreamAPI)
        return FindFirstWithStreamApi(path, data);
    return FindFirstWithBackupWalk(path, data);
}

bool AdsFindNext(TFindStreamData& data)
{
    if (data.Handle == INVALID_HANDLE_VALUE) {
        Kernel32().SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (!data.UseFindStreamAPI)
        return BackupReadNextStream(data);
    // At the end or on an error, Name and Size still describe the stream reported before.
    if (!FindNextStreamProc(data.Handle, &data.FindData))
        return false;
    ReportFindData(data);
    return true;
}

bool AdsFindClose(TFindStreamData& data)
{
    // Freed ahead of the handle check, since a walk whose item could not be opened has a buffer
    // but no handle.
    delete[] data.NameBuf;
    data.NameBuf = nullptr;
    data.NameBufSize = 0;
    if (data.Handle == INVALID_HANDLE_VALUE)
        return true;
    const bool closed = data.UseFindStreamAPI ? Kernel32().FindClose(data.Handle) != FALSE : AbortBackupWalk(data);
    // Marks the record closed even when the system reported a failure, so a second close returns
    // true and releases nothing twice.
    data.Handle = INVALID_HANDLE_VALUE;
    return closed;
}

} // namespace ads
