// The backup walk: steps through the WIN32_STREAM_ID records of an item
// opened with backup semantics, reading heads and names only and passing
// over all data with BackupSeek.
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include "streams/ADSUtils.h"
#include "streams/Kernel32.h"

namespace ads {

namespace {

// Two bytes behind the longest name that fits keep it NUL-terminated.
constexpr std::uint64_t NulBytes = 2;

// No stream name comes near the longest path the system handles (32,767
// characters); a head that announces a longer one is corrupt and must not
// make the walk allocate gigabytes.
constexpr DWORD LongestNameBytes = 32767 * sizeof(WCHAR);

bool IsDataStream(DWORD streamId)
{
    return streamId == BACKUP_DATA || streamId == BACKUP_ALTERNATE_DATA;
}

// A read that succeeded but delivered less than asked leaves the system's
// last-error value; where the system left none, the data itself is at fault.
void KeepReasonForShortRead()
{
    if (Kernel32().GetLastError() == ERROR_SUCCESS)
        Kernel32().SetLastError(ERROR_INVALID_DATA);
}

bool BackupReadExactly(TFindStreamData& data, void* buffer, DWORD size, DWORD& read)
{
    read = 0;
    return Kernel32().BackupRead(data.Handle, static_cast<LPBYTE>(buffer), size, &read, FALSE, FALSE,
                                 &data.Context) != FALSE;
}

// Leaves behind the data of the record whose head was read last.
bool SkipDataOfLastRecord(TFindStreamData& data)
{
    const std::int64_t size = data.StreamHeader.Size.QuadPart;
    if (size <= 0)
        return true;
    const auto bytes = static_cast<std::uint64_t>(size);
    DWORD seekedLow = 0;
    DWORD seekedHigh = 0;
    return Kernel32().BackupSeek(data.Handle, static_cast<DWORD>(bytes & 0xFFFFFFFFu), static_cast<DWORD>(bytes >> 32),
                                 &seekedLow, &seekedHigh, &data.Context) != FALSE;
}

bool ReadHead(TFindStreamData& data)
{
    DWORD read = 0;
    if (!BackupReadExactly(data, &data.StreamHeader, StreamHeaderSize, read))
        return false;
    if (read == StreamHeaderSize)
        return true;
    if (read == 0)
        Kernel32().SetLastError(ERROR_HANDLE_EOF);
    else
        KeepReasonForShortRead();
    return false;
}

bool ReadName(TFindStreamData& data)
{
    const DWORD nameSize = data.StreamHeader.dwStreamNameSize;
    if (nameSize > LongestNameBytes) {
        Kernel32().SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    EnsureNameBuffer(data.NameBuf, data.NameBufSize, nameSize);
    if (!data.NameBuf) {
        Kernel32().SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    if (nameSize == 0)
        return true;
    DWORD read = 0;
    if (!BackupReadExactly(data, data.NameBuf, nameSize, read))
        return false;
    if (read == nameSize)
        return true;
    KeepReasonForShortRead();
    return false;
}

void ReportDataStream(TFindStreamData& data)
{
    data.Size = data.StreamHeader.Size.QuadPart;
    if (data.StreamHeader.dwStreamId == BACKUP_DATA)
        data.Name = u"::$DATA";
    else
        platform::AssignFromWideBounded(data.Name, data.NameBuf, data.NameBufSize / sizeof(WCHAR) + 1);
}

} // namespace

void EnsureNameBuffer(WCHAR*& buffer, DWORD& capacity, DWORD needed)
{
    if (buffer && needed <= capacity) {
        std::memset(buffer, 0, static_cast<std::size_t>((capacity + NulBytes + 1) / sizeof(WCHAR) * sizeof(WCHAR)));
        return;
    }
    delete[] buffer;
    buffer = nullptr;
    capacity = 0;
    const std::uint64_t units = (needed + NulBytes + 1) / sizeof(WCHAR);
    if (units > std::numeric_limits<std::ptrdiff_t>::max() / sizeof(WCHAR))
        return;
    buffer = new (std::nothrow) WCHAR[static_cast<std::size_t>(units)]();
    if (buffer)
        capacity = needed;
}

bool BackupReadNextStream(TFindStreamData& data)
{
    do {
        if (!SkipDataOfLastRecord(data) || !ReadHead(data) || !ReadName(data))
            return false;
    } while (!IsDataStream(data.StreamHeader.dwStreamId));
    ReportDataStream(data);
    return true;
}

} // namespace ads
