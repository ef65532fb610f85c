// ReadFile and WriteFile on file handles.
#include <cerrno>

#include <unistd.h>

#include "platform/posix/errors.h"
#include "platform/posix/file_object.h"

using namespace platform::posix;

namespace {

// The file behind a handle for a transfer with the given access, or null
// with the last error set.
std::shared_ptr<FileObject> TransferTarget(HANDLE handle, DWORD neededAccess, LPDWORD count,
                                           LPOVERLAPPED overlapped)
{
    // Transfers are synchronous only, and the count is required. It is zeroed before the handle is
    // checked, so the later refusals report 0 bytes.
    if (overlapped || !count)
        return Fail(ERROR_INVALID_PARAMETER, nullptr);
    *count = 0;
    // The shared pointer keeps the file object alive until the transfer is over.
    auto file = Lookup<FileObject>(handle);
    if (!file)
        return Fail(ERROR_INVALID_HANDLE, nullptr);
    if (file->isFolder)
        return Fail(ERROR_INVALID_FUNCTION, nullptr);
    if (file->pathOnly != PathOnly::No)
        return Fail(ERROR_CANT_ACCESS_FILE, nullptr);
    // `neededAccess` is the one generic right the caller needs, tested against the access stored
    // in the file object.
    if (!(file->access & neededAccess))
        return Fail(ERROR_ACCESS_DENIED, nullptr);
    return file;
}

} // namespace

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              LPOVERLAPPED lpOverlapped)
{
    const auto file = TransferTarget(hFile, GENERIC_READ, lpNumberOfBytesRead, lpOverlapped);
    if (!file)
        return FALSE;
    // A null buffer is accepted for a transfer of zero bytes, which then skips the loop and
    // succeeds.
    if (!lpBuffer && nNumberOfBytesToRead > 0)
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    auto* out = static_cast<char*>(lpBuffer);
    DWORD done = 0;
    // One read may give less than asked: for 10000 bytes, a first read of 4096 leaves 5904 for the
    // next round.
    while (done < nNumberOfBytesToRead) {
        const ssize_t got = ::read(file->fd.get(), out + done, nNumberOfBytesToRead - done);
        // A signal interrupted the call before it moved data, so the same range is asked for
        // again.
        if (got < 0 && errno == EINTR)
            continue;
        // The bytes read before the error are still reported, though the call fails.
        if (got < 0) {
            *lpNumberOfBytesRead = done;
            return Fail(Win32ErrorFromErrno(errno), FALSE);
        }
        if (got == 0)
            break; // end of file: a short read succeeds
        done += static_cast<DWORD>(got);
    }
    *lpNumberOfBytesRead = done;
    return TRUE;
}

BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
               LPOVERLAPPED lpOverlapped)
{
    const auto file = TransferTarget(hFile, GENERIC_WRITE, lpNumberOfBytesWritten, lpOverlapped);
    if (!file)
        return FALSE;
    if (!lpBuffer && nNumberOfBytesToWrite > 0)
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    const auto* in = static_cast<const char*>(lpBuffer);
    DWORD done = 0;
    while (done < nNumberOfBytesToWrite) {
        const ssize_t put = ::write(file->fd.get(), in + done, nNumberOfBytesToWrite - done);
        if (put < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes sets no errno and would repeat forever if retried, so it ends the
        // call as a full disk. The count tells how much was written before.
        if (put <= 0) {
            *lpNumberOfBytesWritten = done;
            return Fail(put < 0 ? Win32ErrorFromErrno(errno) : ERROR_DISK_FULL, FALSE);
        }
        done += static_cast<DWORD>(put);
    }
    *lpNumberOfBytesWritten = done;
    return TRUE;
}
