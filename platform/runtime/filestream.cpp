/*
 * Wraps a system file handle in an object that opens it in the constructor and turns failed calls
 * into exceptions. Each failure goes through FileErrorMessage, which joins the verb, the expanded
 * path and the system's text for the code. Reads and writes pass straight to the handle without
 * buffering.
 */
#include "platform/runtime/filestream.h"

#include <utility>
#include <vector>

#include "platform/runtime/exceptions.h"
#include "platform/runtime/syserror.h"

namespace runtime {

namespace {

HANDLE OpenHandle(const std::u16string& fileName, TFileMode mode)
{
    if (mode == TFileMode::OpenReadExclusive)
        return CreateFileW(platform::Wide(fileName), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    return CreateFileW(platform::Wide(fileName), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

std::u16string ExpandFileName(const std::u16string& fileName)
{
    const DWORD needed = GetFullPathNameW(platform::Wide(fileName), 0, nullptr, nullptr);
    if (needed == 0)
        return fileName;
    std::vector<WCHAR> buffer(needed + 1);
    const DWORD length =
        GetFullPathNameW(platform::Wide(fileName), needed + 1, buffer.data(), nullptr);
    // For a 10-unit path the first call gives 11 with the NUL and this one gives 10. A result
    // above 11 means the path grew in between, say by a change of current folder, and the name is
    // returned as given.
    if (length == 0 || length > needed)
        return fileName;
    return platform::FromWideBounded(buffer.data(), length);
}

std::u16string FileErrorMessage(const char16_t* verb, const std::u16string& fileName, DWORD code)
{
    return std::u16string(verb) + u" file \"" + ExpandFileName(fileName) + u"\". " +
           SysErrorMessage(code);
}

TFileStream::TFileStream(const std::u16string& fileName, TFileMode mode)
    : fileName_(fileName), handle_(OpenHandle(fileName, mode))
{
    if (handle_ != INVALID_HANDLE_VALUE)
        return;
    // Saved before the message is built, because ExpandFileName calls the system again and may
    // change the last error.
    const DWORD code = GetLastError();
    if (mode == TFileMode::OpenReadExclusive)
        throw EFOpenError(FileErrorMessage(u"Cannot open", fileName_, code));
    throw EFCreateError(FileErrorMessage(u"Cannot create", fileName_, code));
}

TFileStream::~TFileStream()
{
    if (handle_ != INVALID_HANDLE_VALUE)
        CloseHandle(handle_);
}

void TFileStream::Flush()
{
    if (!FlushFileBuffers(handle_))
        throw EWriteError(FileErrorMessage(u"Cannot write", fileName_, GetLastError()));
}

void TFileStream::Close()
{
    // The handle is given up before closing, so the destructor does not close it a second time,
    // even when this throws.
    const HANDLE handle = std::exchange(handle_, INVALID_HANDLE_VALUE);
    if (!CloseHandle(handle))
        throw EWriteError(FileErrorMessage(u"Cannot close", fileName_, GetLastError()));
}

DWORD TFileStream::Read(void* buffer, DWORD count)
{
    DWORD done = 0;
    if (!ReadFile(handle_, buffer, count, &done, nullptr))
        throw EReadError(FileErrorMessage(u"Cannot read", fileName_, GetLastError()));
    return done;
}

DWORD TFileStream::Write(const void* buffer, DWORD count)
{
    DWORD done = 0;
    if (!WriteFile(handle_, buffer, count, &done, nullptr))
        throw EWriteError(FileErrorMessage(u"Cannot write", fileName_, GetLastError()));
    return done;
}

void TFileStream::WriteBuffer(const void* buffer, DWORD count)
{
    // A short write counts as success for the system and leaves no error code, so a full disk is
    // reported: 4096 bytes asked and 1000 taken raises EWriteError, with those 1000 already
    // written.
    if (Write(buffer, count) != count)
        throw EWriteError(FileErrorMessage(u"Cannot write", fileName_, ERROR_DISK_FULL));
}

} // namespace runtime
