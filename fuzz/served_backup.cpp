/*
 * Serves a byte sequence as a file's backup stream in place of the kernel's calls. The constructor
 * splits the bytes into records and puts its own functions into the ads::Kernel32 table; the
 * destructor restores the table. Reads move one shared position forward through the bytes, and
 * seeks use the records to stay within one record's data. Wrong handles and contexts are recorded
 * on the way.
 */
#include "fuzz/served_backup.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace fuzzsupport {

namespace {

// The table's functions are static and reach the object through this pointer, so they may be
// called only while a ServedBackup exists.
ServedBackup* active = nullptr;

template <typename T>
T LittleEndian(std::string_view bytes, std::size_t at)
{
    T value = 0;
    // Going through unsigned char keeps a byte of 0x80 or more from being sign-extended into the
    // higher bits.
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value |= static_cast<T>(static_cast<T>(static_cast<unsigned char>(bytes[at + i])) << (8 * i));
    return value;
}

constexpr std::size_t HeadSize = 20;

} // namespace

// A record is a 20-byte head, a name and data, and the next head follows directly. With a name
// size of 14 and a data size of 5, a record at 0 has its data from 34 to 39, and the next head is
// at 39. An incomplete record is kept as the last one, its flags telling what is cut off.
std::vector<BackupRecord> SplitBackupRecords(std::string_view bytes)
{
    std::vector<BackupRecord> records;
    std::size_t at = 0;
    while (at < bytes.size()) {
        BackupRecord record;
        const std::size_t left = bytes.size() - at;
        record.headComplete = left >= HeadSize;
        if (!record.headComplete) {
            records.push_back(record);
            break;
        }
        record.id = LittleEndian<DWORD>(bytes, at);
        record.size = static_cast<std::int64_t>(LittleEndian<std::uint64_t>(bytes, at + 8));
        const DWORD nameSize = LittleEndian<DWORD>(bytes, at + 16);
        const std::size_t nameStart = at + HeadSize;
        record.nameComplete = bytes.size() - nameStart >= nameSize;
        record.name = bytes.substr(nameStart, nameSize);
        // substr cuts the name at the end of the bytes, so dataStart cannot pass that end and
        // dataLeft below cannot wrap round.
        record.dataStart = nameStart + record.name.size();
        // A negative size has no data behind it; the walk passes over none.
        const auto dataSize = static_cast<std::uint64_t>(std::max<std::int64_t>(record.size, 0));
        const std::size_t dataLeft = bytes.size() - record.dataStart;
        record.dataComplete = record.nameComplete && dataSize <= dataLeft;
        record.dataEnd = record.dataStart + static_cast<std::size_t>(std::min<std::uint64_t>(dataSize, dataLeft));
        records.push_back(record);
        if (!record.dataComplete)
            break;
        at = record.dataEnd;
    }
    return records;
}

ServedBackup::ServedBackup(std::string_view bytes, ServeOptions options)
    : previous_(ads::Kernel32()), bytes_(bytes), records_(SplitBackupRecords(bytes)), options_(options)
{
    // Thrown before the table is changed; the destructor does not run then, so the first object
    // stays in charge.
    if (active)
        throw std::logic_error("one served backup at a time");
    active = this;
    ads::TKernel32& table = ads::Kernel32();
    table.CreateFileW = &ServedBackup::CreateFileW;
    table.CloseHandle = &ServedBackup::CloseHandle;
    table.BackupRead = &ServedBackup::BackupRead;
    table.BackupSeek = &ServedBackup::BackupSeek;
}

ServedBackup::~ServedBackup()
{
    ads::Kernel32() = previous_;
    active = nullptr;
}

bool ServedBackup::FailsNow()
{
    // Counted before the test, so the first read or seek is number 1. Aborting reads do not come
    // here.
    ++calls_;
    if (calls_ != options_.failingCall)
        return false;
    injected_ = true;
    ads::Kernel32().SetLastError(options_.failingError);
    return true;
}

bool ServedBackup::CheckCall(HANDLE handle, LPVOID* context)
{
    if (handle != &handleToken_ || opens_ == closes_)
        handleMixedUp_ = true;
    if (!context || (*context != nullptr && *context != &contextToken_)) {
        contextMixedUp_ = true;
        return false;
    }
    *context = &contextToken_;
    return true;
}

DWORD ServedBackup::Read(LPBYTE buffer, DWORD size)
{
    std::size_t count = std::min<std::size_t>(size, bytes_.size() - position_);
    if (options_.readCap != 0)
        count = std::min<std::size_t>(count, options_.readCap);
    std::memcpy(buffer, bytes_.data() + position_, count);
    position_ += count;
    return static_cast<DWORD>(count);
}

std::uint64_t ServedBackup::Seek(std::uint64_t requested)
{
    for (const auto& record : records_) {
        // With data from 20 to 120 and the position at 50, a request for 200 passes 70 and stops
        // at 120.
        if (position_ >= record.dataStart && position_ < record.dataEnd) {
            const std::uint64_t passed = std::min<std::uint64_t>(requested, record.dataEnd - position_);
            position_ += static_cast<std::size_t>(passed);
            return passed;
        }
    }
    return 0; // at a head, a name or the end: nothing to pass over
}

HANDLE WINAPI ServedBackup::CreateFileW(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE)
{
    ++active->opens_;
    active->position_ = 0;
    return &active->handleToken_;
}

BOOL WINAPI ServedBackup::CloseHandle(HANDLE handle)
{
    if (handle != &active->handleToken_) {
        active->handleMixedUp_ = true;
        return FALSE;
    }
    ++active->closes_;
    return TRUE;
}

BOOL WINAPI ServedBackup::BackupRead(HANDLE handle, LPBYTE buffer, DWORD size, LPDWORD read, BOOL abort, BOOL,
                                     LPVOID* context)
{
    if (!active->CheckCall(handle, context) || !read)
        return FALSE;
    if (abort) {
        ++active->aborts_;
        *context = nullptr;
        return TRUE;
    }
    *read = 0;
    if (active->FailsNow())
        return FALSE;
    *read = active->Read(buffer, size);
    return TRUE;
}

BOOL WINAPI ServedBackup::BackupSeek(HANDLE handle, DWORD low, DWORD high, LPDWORD seekedLow, LPDWORD seekedHigh,
                                     LPVOID* context)
{
    if (!active->CheckCall(handle, context) || !seekedLow || !seekedHigh)
        return FALSE;
    *seekedLow = 0;
    *seekedHigh = 0;
    if (active->FailsNow())
        return FALSE;
    const std::uint64_t requested = (std::uint64_t{high} << 32) | low;
    const std::uint64_t passed = active->Seek(requested);
    *seekedLow = static_cast<DWORD>(passed & 0xFFFFFFFFu);
    *seekedHigh = static_cast<DWORD>(passed >> 32);
    // A seek cut short by the end of the data fails with ERROR_SEEK, but the amount passed is
    // already set, so the caller can tell how far it got.
    if (passed == requested)
        return TRUE;
    ads::Kernel32().SetLastError(ERROR_SEEK);
    return FALSE;
}

} // namespace fuzzsupport
