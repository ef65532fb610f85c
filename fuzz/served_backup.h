// A kernel32 that serves one arbitrary byte sequence as the backup stream
// of every path, for the backup-walk fuzz target. It keeps what Windows
// documents: BackupRead hands out the next bytes (fewer only at the end, or
// at most `readCap` a call when that is not 0), BackupSeek passes over the
// data of the current record only and fails when it cannot pass over all
// that was asked. One call, counted over reads and seeks, can be made to fail.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "streams/Kernel32.h"

namespace fuzzsupport {

// A record as the byte sequence lays it out; the last may be cut short.
struct BackupRecord {
    DWORD id = 0;
    std::int64_t size = 0;
    std::string_view name;        // the name bytes present
    bool headComplete = false;    // all 20 bytes of the head are there
    bool nameComplete = false;    // and the whole name
    bool dataComplete = false;    // and all the data
    std::size_t dataStart = 0;
    std::size_t dataEnd = 0;      // clamped to the sequence's end
};

// The records of the sequence up to the first incomplete one (included).
std::vector<BackupRecord> SplitBackupRecords(std::string_view bytes);

struct ServeOptions {
    DWORD readCap = 0;         // most bytes one BackupRead gives; 0: no limit
    int failingCall = 0;       // 1 for the first read or seek; 0: none fails
    DWORD failingError = ERROR_IO_DEVICE;
};

class ServedBackup {
public:
    ServedBackup(std::string_view bytes, ServeOptions options);
    ~ServedBackup();
    ServedBackup(const ServedBackup&) = delete;
    ServedBackup& operator=(const ServedBackup&) = delete;

    int opens() const { return opens_; }
    int closes() const { return closes_; }
    int aborts() const { return aborts_; }
    bool injectedFailure() const { return injected_; }
    // A BackupRead or BackupSeek was given a context other than its own.
    bool contextMixedUp() const { return contextMixedUp_; }
    bool handleMixedUp() const { return handleMixedUp_; }

private:
    static HANDLE WINAPI CreateFileW(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
    static BOOL WINAPI CloseHandle(HANDLE);
    static BOOL WINAPI BackupRead(HANDLE, LPBYTE, DWORD, LPDWORD, BOOL, BOOL, LPVOID*);
    static BOOL WINAPI BackupSeek(HANDLE, DWORD, DWORD, LPDWORD, LPDWORD, LPVOID*);

    bool FailsNow();
    bool CheckCall(HANDLE handle, LPVOID* context);
    DWORD Read(LPBYTE buffer, DWORD size);
    std::uint64_t Seek(std::uint64_t requested);

    ads::TKernel32 previous_;
    std::string_view bytes_;
    std::vector<BackupRecord> records_;
    ServeOptions options_;
    std::size_t position_ = 0;
    int calls_ = 0;
    int opens_ = 0;
    int closes_ = 0;
    int aborts_ = 0;
    bool injected_ = false;
    bool contextMixedUp_ = false;
    bool handleMixedUp_ = false;
    char handleToken_ = 0;
    char contextToken_ = 0;
};

} // namespace fuzzsupport
