// The fake kernel32 of the tests and the fuzz targets: it takes the place
// of the table in use while it lives and lets a test replace single
// entries. Entries a test leaves alone stay the system's. It needs no test
// framework.
//
// Its backup file serves a WIN32_STREAM_ID byte sequence, scripted or
// given whole, through BackupRead and BackupSeek, for the byte sequences no
// volume produces. It keeps what Windows documents:
// - BackupRead hands out the next bytes of the script, fewer only at its
//   end (0 bytes and TRUE there) or when a cap is set; scripted data bytes
//   are counted, never stored.
// - BackupSeek passes over the data of the current record only: a seek
//   past the data's end stops there and fails with ERROR_SEEK, and at a
//   head nothing can be passed over.
// - BackupRead gives the context a value; the abort call (bAbort TRUE) is
//   recorded.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "streams/Kernel32.h"

namespace testsupport {

// The 20-byte head of a WIN32_STREAM_ID and a UTF-16 name as bytes.
std::string StreamHead(DWORD id, std::int64_t size, DWORD nameBytes);
std::string NameBytes(const std::u16string& name);

// A record as a backup byte sequence lays it out; the last may be cut short.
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

// The bytes of a backup stream, built piece by piece.
class BackupScript {
public:
    // The whole sequence as it stands, its records' data passable by seeks.
    static BackupScript FromBytes(std::string_view bytes);

    // A whole record: head, the UTF-16 name, `size` bytes of data.
    BackupScript& Record(DWORD id, const std::u16string& name, std::int64_t size);
    BackupScript& Bytes(const std::string& bytes);
    BackupScript& Data(std::uint64_t size);
    // Data given byte for byte.
    BackupScript& DataBytes(std::string_view bytes);

    struct Piece {
        std::string bytes;       // heads and names, or data when `seekable`
        std::uint64_t data = 0;  // or this many data bytes
        bool seekable = false;   // data a seek passes over
    };
    const std::vector<Piece>& pieces() const { return pieces_; }

private:
    std::vector<Piece> pieces_;
};

// A stream as the find-stream functions report it.
struct FoundStream {
    std::u16string name;  // as ":name:$DATA"
    std::int64_t size = 0;
};

struct SeekCall {
    std::uint64_t requested;
    LPVOID context;
};

struct AbortCall {
    LPBYTE buffer;
    DWORD bytes;
    BOOL processSecurity;
    LPVOID context;
};

class FakeKernel32 {
public:
    FakeKernel32();
    ~FakeKernel32();
    FakeKernel32(const FakeKernel32&) = delete;
    FakeKernel32& operator=(const FakeKernel32&) = delete;

    // The entries that stood before the fake came; the fake's own entries
    // pass what they do not handle on to them.
    const ads::TKernel32& previous() const { return previous_; }

    // CreateFileW opens the backup file for any path; BackupRead,
    // BackupSeek and CloseHandle serve it.
    void ServeBackupStream(BackupScript script);
    // The seek call with this number (1 for the first) fails with `error`.
    void FailSeek(int callNumber, DWORD error);
    // The read or seek call with this number, counted over both (1 for the
    // first, aborts not counted), fails with `error`.
    void FailCall(int callNumber, DWORD error);
    // BackupRead hands out at most this many bytes a call (0: no cap).
    void CapReads(DWORD bytes) { readCap_ = bytes; }

    // GetProcAddress hands out find-stream functions that list these
    // streams for any path, and FindClose closes their handle. They take
    // effect when the stream functions are bound (ads::BindStreamFunctions)
    // after this call.
    void ServeFindStreams(std::vector<FoundStream> streams);
    // The paths the find-first function was called with.
    const std::vector<std::u16string>& findPaths() const { return findPaths_; }
    int findCloses() const { return findCloses_; }

    // GetVersionExW reports this version; everything else stays the system's.
    void ReportVersion(DWORD major, DWORD minor);
    // GetProcAddress finds nothing of these names; `all` hides every name.
    void HideProcs(std::set<std::string> names);
    void HideAllProcs();
    // LoadLibraryW fails with ERROR_MOD_NOT_FOUND.
    void FailLoadLibrary();

    // What the walk did with the backup file.
    const std::vector<SeekCall>& seeks() const { return seeks_; }
    const std::vector<AbortCall>& aborts() const { return aborts_; }
    const std::vector<LPVOID>& readContexts() const { return readContexts_; }
    std::uint64_t dataBytesRead() const { return dataBytesRead_; }
    int opens() const { return opens_; }
    bool injectedFailure() const { return injected_; }
    // A read or seek came with a handle or a context other than the
    // backup file's own, or after the file was closed.
    bool handleMixedUp() const { return handleMixedUp_; }
    bool contextMixedUp() const { return contextMixedUp_; }
    int closes() const { return closes_; }
    LPVOID context() const;
    HANDLE handle() const;
    // The error mode in force when LoadLibraryW was called.
    UINT errorModeAtLoad() const { return errorModeAtLoad_; }
    int freedModules() const { return freedModules_; }
    // Calls `watcher` whenever FreeLibrary is called, before the module goes.
    void WatchFreeLibrary(std::function<void()> watcher) { freeWatcher_ = std::move(watcher); }

private:
    static HANDLE WINAPI CreateFileW(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
    static BOOL WINAPI CloseHandle(HANDLE);
    static BOOL WINAPI BackupRead(HANDLE, LPBYTE, DWORD, LPDWORD, BOOL, BOOL, LPVOID*);
    static BOOL WINAPI BackupSeek(HANDLE, DWORD, DWORD, LPDWORD, LPDWORD, LPVOID*);
    static BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW);
    static HANDLE WINAPI FindFirstStreamW(LPCWSTR, STREAM_INFO_LEVELS, LPVOID, DWORD);
    static BOOL WINAPI FindNextStreamW(HANDLE, LPVOID);
    static BOOL WINAPI FindClose(HANDLE);
    bool ReportNextFound(LPVOID data);
    static FARPROC WINAPI GetProcAddress(HMODULE, LPCSTR);
    static HMODULE WINAPI LoadLibraryW(LPCWSTR);
    static BOOL WINAPI FreeLibrary(HMODULE);

    DWORD Read(LPBYTE buffer, DWORD size);
    bool FailsNow();
    void CheckCall(LPVOID* context);
    std::uint64_t Seek(std::uint64_t requested);
    void SkipSpentPieces();

    ads::TKernel32 previous_;
    BackupScript script_;
    bool serving_ = false;
    std::size_t piece_ = 0;
    std::uint64_t offset_ = 0;
    int failingSeek_ = 0;
    DWORD failingSeekError_ = 0;
    int failingCall_ = 0;
    DWORD failingCallError_ = 0;
    int calls_ = 0;
    DWORD readCap_ = 0;
    bool injected_ = false;
    bool handleMixedUp_ = false;
    bool contextMixedUp_ = false;
    bool reportVersion_ = false;
    DWORD major_ = 0;
    DWORD minor_ = 0;
    std::vector<FoundStream> found_;
    bool servingFind_ = false;
    std::size_t nextFound_ = 0;
    std::vector<std::u16string> findPaths_;
    int findCloses_ = 0;
    char findToken_ = 0;
    std::set<std::string> hidden_;
    bool hideAll_ = false;
    bool failLoad_ = false;
    std::vector<SeekCall> seeks_;
    std::vector<AbortCall> aborts_;
    std::vector<LPVOID> readContexts_;
    std::uint64_t dataBytesRead_ = 0;
    int opens_ = 0;
    int closes_ = 0;
    UINT errorModeAtLoad_ = 0;
    int freedModules_ = 0;
    std::function<void()> freeWatcher_;
    char handleToken_ = 0;
    char contextToken_ = 0;
};

} // namespace testsupport
