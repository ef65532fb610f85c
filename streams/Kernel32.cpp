/*
 * Fills the table of kernel32 entries with the system's functions and hands out one shared
 * instance.
 */
#include "streams/Kernel32.h"

namespace ads {

TKernel32 SystemKernel32()
{
    TKernel32 table{};
    table.CreateFileW = &::CreateFileW;
    table.CloseHandle = &::CloseHandle;
    table.BackupRead = &::BackupRead;
    table.BackupSeek = &::BackupSeek;
    table.FindClose = &::FindClose;
    table.LoadLibraryW = &::LoadLibraryW;
    table.GetProcAddress = &::GetProcAddress;
    table.FreeLibrary = &::FreeLibrary;
    table.SetErrorMode = &::SetErrorMode;
    table.GetLastError = &::GetLastError;
    table.SetLastError = &::SetLastError;
    table.GetVersionExW = &::GetVersionExW;
    return table;
}

TKernel32& Kernel32()
{
    // Built on the first call; callers get a reference, so an entry replaced here affects every
    // later call through the table.
    static TKernel32 table = SystemKernel32();
    return table;
}

} // namespace ads
