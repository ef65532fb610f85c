// Stand-in declarations of the Windows API for POSIX hosts: the types,
// constants and functions the program calls, as Windows documents them.
// Strings are UTF-16 (WCHAR is char16_t); paths are host paths.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#define WINAPI
#define CALLBACK
#define TRUE 1
#define FALSE 0
// Counts the terminating NUL, so a buffer of this size holds a path of at most 259 units.
#define MAX_PATH 260

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using BOOL = int;
using UINT = unsigned int;
using HRESULT = std::int32_t;
using WCHAR = char16_t;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using UINT_PTR = std::uintptr_t;

using HANDLE = void*;
using HLOCAL = void*;
// This and the two structs below have no definition here, which makes module, window and drop
// handles distinct pointer types the compiler keeps apart. HANDLE and HLOCAL are both void* and
// get no such check.
struct HINSTANCE__;
using HMODULE = HINSTANCE__*;
struct HWND__;
using HWND = HWND__*;
struct HDROP__;
using HDROP = HDROP__*;
using FARPROC = std::intptr_t (*)();

// All bits set, not null, so a null check does not catch a failed CreateFileW. The inner cast
// widens -1 to pointer size first.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1)))
// Has every attribute bit set: compare with it before testing single bits, or a failed query looks
// like a read-only, hidden folder.
#define INVALID_FILE_ATTRIBUTES (static_cast<DWORD>(-1))

// The halves overlay QuadPart with the low one first, which matches a little-endian host: LowPart
// 1 and HighPart 1 read as 0x100000001, or 4294967297.
union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
};
using PLARGE_INTEGER = LARGE_INTEGER*;

// Two 32-bit halves need only 4-byte alignment, so join them by shifting rather than by casting
// the struct to a 64-bit pointer.
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// Incomplete in this header, so code that includes nothing more can pass nullptr but cannot build
// one.
struct OVERLAPPED;
using LPOVERLAPPED = OVERLAPPED*;

// Access, sharing, dispositions and flags of CreateFileW.
constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD DELETE = 0x00010000u;
// Sharing bits say what other openers may do while the handle is open; 0 shares nothing.
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD FILE_SHARE_DELETE = 0x4;
// Dispositions are numbers to pick one from, not bits to combine: CREATE_NEW | CREATE_ALWAYS is 3,
// which means OPEN_EXISTING.
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x04;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
// Windows needs this flag to open a folder with CreateFileW. It travels in the same argument as
// the attributes above, whose bits all lie in the low byte, so they do not collide.
constexpr DWORD FILE_FLAG_BACKUP_SEMANTICS = 0x02000000u;

constexpr UINT SEM_FAILCRITICALERRORS = 0x0001;
constexpr UINT SEM_NOGPFAULTERRORBOX = 0x0002;
constexpr UINT SEM_NOALIGNMENTFAULTEXCEPT = 0x0004;
constexpr UINT SEM_NOOPENFILEERRORBOX = 0x8000;

constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

// FormatMessageW.
constexpr DWORD FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x00000100;
// Keeps inserts such as %1 as text. Without it they are filled from Arguments, which a caller with
// a bare error code cannot supply.
constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
constexpr DWORD FORMAT_MESSAGE_FROM_STRING = 0x00000400;
constexpr DWORD FORMAT_MESSAGE_FROM_HMODULE = 0x00000800;
constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;
constexpr DWORD FORMAT_MESSAGE_ARGUMENT_ARRAY = 0x00002000;
// A mask rather than a single flag: the low byte of dwFlags holds a line width, which is why the
// flags above start at 0x100.
constexpr DWORD FORMAT_MESSAGE_MAX_WIDTH_MASK = 0x000000FF;

// System error codes.
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_INVALID_FUNCTION = 1;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_DATA = 13;
// On Windows this is the normal end of a FindNextFileW listing; FindNextStreamW ends with
// ERROR_HANDLE_EOF instead.
constexpr DWORD ERROR_NO_MORE_FILES = 18;
constexpr DWORD ERROR_WRITE_PROTECT = 19;
constexpr DWORD ERROR_NOT_READY = 21;
constexpr DWORD ERROR_SEEK = 25;
constexpr DWORD ERROR_GEN_FAILURE = 31;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_HANDLE_EOF = 38;
constexpr DWORD ERROR_NOT_SUPPORTED = 50;
constexpr DWORD ERROR_DEV_NOT_EXIST = 55;
constexpr DWORD ERROR_UNEXP_NET_ERR = 59;
constexpr DWORD ERROR_NETNAME_DELETED = 64;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_CALL_NOT_IMPLEMENTED = 120;
constexpr DWORD ERROR_SEM_TIMEOUT = 121;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_INVALID_NAME = 123;
constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
// Windows gives this when CreateDirectoryW meets an existing name, but ERROR_FILE_EXISTS when
// CREATE_NEW does, so a check for "already there" must know which call failed.
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
constexpr DWORD ERROR_FILE_TOO_LARGE = 223;
constexpr DWORD ERROR_MR_MID_NOT_FOUND = 317;
constexpr DWORD ERROR_FILE_INVALID = 1006;
constexpr DWORD ERROR_IO_DEVICE = 1117;
constexpr DWORD ERROR_CONNECTION_REFUSED = 1225;
constexpr DWORD ERROR_NETWORK_UNREACHABLE = 1231;
constexpr DWORD ERROR_HOST_UNREACHABLE = 1232;
constexpr DWORD ERROR_CONNECTION_ABORTED = 1236;
constexpr DWORD ERROR_HOST_DOWN = 1256;
constexpr DWORD ERROR_CANT_ACCESS_FILE = 1920;
constexpr DWORD ERROR_CANT_RESOLVE_FILENAME = 1921;
// The stand-in's own code (bit 29 marks codes no Windows system gives): a
// stream of a share mounted so that ':' in names is mapped, which the
// mount keeps out of reach.
constexpr DWORD ERROR_SHARE_MAPS_STREAM_NAMES = 0x20000001;

// Backup stream records.
constexpr DWORD BACKUP_DATA = 1;
constexpr DWORD BACKUP_EA_DATA = 2;
constexpr DWORD BACKUP_SECURITY_DATA = 3;
constexpr DWORD BACKUP_ALTERNATE_DATA = 4;
constexpr DWORD BACKUP_LINK = 5;
constexpr DWORD BACKUP_PROPERTY_DATA = 6;
constexpr DWORD BACKUP_OBJECT_ID = 7;
constexpr DWORD BACKUP_REPARSE_DATA = 8;
constexpr DWORD BACKUP_SPARSE_BLOCK = 9;
constexpr DWORD STREAM_NORMAL_ATTRIBUTE = 0;

// The header before each stream in BackupRead's output, followed by the name and then Size bytes
// of data. The fields before the name take 4 + 4 + 8 + 4 = 20 bytes, while sizeof gives 24 with
// the name unit and padding, so read up to the offset of cStreamName, not sizeof.
struct WIN32_STREAM_ID {
    DWORD dwStreamId;
    DWORD dwStreamAttributes;
    LARGE_INTEGER Size;
    // In bytes, not units, and without a NUL: ":abc:$DATA" has 10 units and gives 20.
    DWORD dwStreamNameSize;
    WCHAR cStreamName[1];
};

enum STREAM_INFO_LEVELS { FindStreamInfoStandard = 0, FindStreamInfoMaxInfoLevel };

struct WIN32_FIND_STREAM_DATA {
    LARGE_INTEGER StreamSize;
    WCHAR cStreamName[MAX_PATH + 36];
};

struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    // The high half comes first here, unlike in LARGE_INTEGER; high 1 and low 0 make 4294967296
    // bytes.
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    WCHAR cFileName[MAX_PATH];
    // An 8.3 name needs 8 + 1 + 3 units and a NUL, 13 of these 14.
    WCHAR cAlternateFileName[14];
};
using LPWIN32_FIND_DATAW = WIN32_FIND_DATAW*;

struct OSVERSIONINFOW {
    // The caller sets this to the struct's size before GetVersionExW: 5 * 4 + 128 * 2 = 276 bytes.
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
};
using LPOSVERSIONINFOW = OSVERSIONINFOW*;

// kernel32
HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                   LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                   DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
BOOL CloseHandle(HANDLE hObject);
// Success with a count of 0 means the end of the file, so a read loop must test the count as well
// as the result.
BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
              LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped);
BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
               LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped);
BOOL FlushFileBuffers(HANDLE hFile);
// The variable behind lpContext starts as null and is passed unchanged to each call on the handle;
// a last call with bAbort TRUE releases what it refers to.
BOOL BackupRead(HANDLE hFile, LPBYTE lpBuffer, DWORD nNumberOfBytesToRead,
                LPDWORD lpNumberOfBytesRead, BOOL bAbort, BOOL bProcessSecurity,
                LPVOID* lpContext);
// Skips forward within the current stream's data and stops at the next header, so the distance
// made can be less than asked.
BOOL BackupSeek(HANDLE hFile, DWORD dwLowBytesToSeek, DWORD dwHighBytesToSeek,
                LPDWORD lpdwLowByteSeeked, LPDWORD lpdwHighByteSeeked, LPVOID* lpContext);
HANDLE FindFirstStreamW(LPCWSTR lpFileName, STREAM_INFO_LEVELS InfoLevel,
                        LPVOID lpFindStreamData, DWORD dwFlags);
BOOL FindNextStreamW(HANDLE hFindStream, LPVOID lpFindStreamData);
HANDLE FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData);
BOOL FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData);
// Closes handles from both FindFirstFileW and FindFirstStreamW; CloseHandle is not for them.
BOOL FindClose(HANDLE hFindFile);
DWORD GetFileAttributesW(LPCWSTR lpFileName);
BOOL CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
DWORD GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer);
DWORD GetFullPathNameW(LPCWSTR lpFileName, DWORD nBufferLength, LPWSTR lpBuffer,
                       LPWSTR* lpFilePart);
// Read it right after the failed call, since a later call may overwrite it.
DWORD GetLastError();
void SetLastError(DWORD dwErrCode);
// Replaces the whole mode and returns the old one, which the caller needs to restore it.
UINT SetErrorMode(UINT uMode);
HMODULE LoadLibraryW(LPCWSTR lpLibFileName);
// The result must be cast to the function's real type before it is called.
FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
BOOL FreeLibrary(HMODULE hLibModule);
DWORD FormatMessageW(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId,
                     LPWSTR lpBuffer, DWORD nSize, va_list* Arguments);
BOOL GetVersionExW(LPOSVERSIONINFOW lpVersionInformation);
HLOCAL LocalFree(HLOCAL hMem);

// shell32, ole32 and user32: declared in shell_api.h, which needs the
// window toolkit behind it.
