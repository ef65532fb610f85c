// Enumeration of the data streams of a file or folder: the unnamed main
// stream and every named alternate stream, with name and size. Two
// strategies stand behind one find-first / find-next / close interface: the
// system's find-stream functions, or a walk of the item's backup stream.
// Nothing here raises; failures are a false result and the last-error value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/win32.h"

namespace ads {

// The fixed 20-byte head of a WIN32_STREAM_ID, without its name.
struct TStreamHeader {
    DWORD dwStreamId;
    DWORD dwStreamAttributes;
    LARGE_INTEGER Size;
    DWORD dwStreamNameSize;
};
constexpr DWORD StreamHeaderSize = 20;
static_assert(offsetof(TStreamHeader, dwStreamAttributes) == 4);
static_assert(offsetof(TStreamHeader, Size) == 8);
static_assert(offsetof(TStreamHeader, dwStreamNameSize) == 16);

// One enumeration, owned by the caller. It starts closed (Handle is
// INVALID_HANDLE_VALUE, no name buffer), so AdsFindClose is harmless on
// every path. It owns its name buffer and so cannot be copied.
struct TFindStreamData {
    TFindStreamData() = default;
    TFindStreamData(const TFindStreamData&) = delete;
    TFindStreamData& operator=(const TFindStreamData&) = delete;

    std::int64_t Size = 0;
    std::u16string Name;
    HANDLE Handle = INVALID_HANDLE_VALUE;
    TStreamHeader StreamHeader{};
    WCHAR* NameBuf = nullptr;
    DWORD NameBufSize = 0;
    LPVOID Context = nullptr;
    WIN32_FIND_STREAM_DATA FindData{};
    bool UseFindStreamAPI = false;
};

using TFindFirstStreamW = HANDLE(WINAPI*)(LPCWSTR, STREAM_INFO_LEVELS, LPVOID, DWORD);
using TFindNextStreamW = BOOL(WINAPI*)(HANDLE, LPVOID);

// When true, AdsFindFirst walks the backup stream even where the
// find-stream functions exist. Read by AdsFindFirst only.
extern bool ForceBackupRead;
extern TFindFirstStreamW FindFirstStreamProc;
extern TFindNextStreamW FindNextStreamProc;

HANDLE WINAPI FindFirstStreamStub(LPCWSTR, STREAM_INFO_LEVELS, LPVOID, DWORD);
BOOL WINAPI FindNextStreamStub(HANDLE, LPVOID);

// True when the operating system can have the find-stream functions:
// major version above 5, or 5 with minor version 2 or more.
bool FindStreamApiCanExist();

// Binds FindFirstStreamW and FindNextStreamW from kernel32, keeping the
// stubs for any that is missing; the release puts the stubs back.
void BindStreamFunctions();
void ReleaseStreamFunctions();

bool AdsFindFirst(const std::u16string& path, TFindStreamData& data);
bool AdsFindNext(TFindStreamData& data);
bool AdsFindClose(TFindStreamData& data);

// The backup walk: advances to the next data stream record.
bool BackupReadNextStream(TFindStreamData& data);
// Makes buffer hold at least needed + 2 bytes, all zero.
void EnsureNameBuffer(WCHAR*& buffer, DWORD& capacity, DWORD needed);

} // namespace ads
