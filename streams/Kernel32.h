// The kernel32 entries ADSUtils calls, gathered in one table. It holds the
// system's functions; tests put their own in place to feed the enumeration
// results that no volume produces.
#pragma once

#include "platform/win32.h"

namespace ads {

struct TKernel32 {
    HANDLE(WINAPI* CreateFileW)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
    BOOL(WINAPI* CloseHandle)(HANDLE);
    BOOL(WINAPI* BackupRead)(HANDLE, LPBYTE, DWORD, LPDWORD, BOOL, BOOL, LPVOID*);
    BOOL(WINAPI* BackupSeek)(HANDLE, DWORD, DWORD, LPDWORD, LPDWORD, LPVOID*);
    BOOL(WINAPI* FindClose)(HANDLE);
    HMODULE(WINAPI* LoadLibraryW)(LPCWSTR);
    FARPROC(WINAPI* GetProcAddress)(HMODULE, LPCSTR);
    BOOL(WINAPI* FreeLibrary)(HMODULE);
    UINT(WINAPI* SetErrorMode)(UINT);
    DWORD(WINAPI* GetLastError)();
    void(WINAPI* SetLastError)(DWORD);
    BOOL(WINAPI* GetVersionExW)(LPOSVERSIONINFOW);
};

// The system's own entries.
TKernel32 SystemKernel32();

// The table in use; starts as SystemKernel32().
TKernel32& Kernel32();

} // namespace ads
