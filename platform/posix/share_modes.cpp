#include "platform/posix/share_modes.h"

#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <sys/file.h>

#include "platform/posix/errors.h"
#include "platform/posix/volumes/choose_kind.h"

namespace platform::posix {

namespace {

// Lock bytes, counted from a base near the top of the offset range.
constexpr off_t LockBase = INT64_MAX - 64;

struct AccessBit {
    DWORD access;
    DWORD share;
    off_t hasByte;    // marked by an open that has this access
    off_t deniesByte; // marked by an open that does not share it
};

constexpr AccessBit AccessBits[] = {
    {GENERIC_READ, FILE_SHARE_READ, 0, 3},
    {GENERIC_WRITE, FILE_SHARE_WRITE, 1, 4},
    {DELETE, FILE_SHARE_DELETE, 2, 5},
};

// True when another open file description holds a lock on the byte.
int IsMarkedByOthers(int fd, off_t byte, bool& marked)
{
    struct flock query {};
    query.l_type = F_WRLCK;
    query.l_whence = SEEK_SET;
    query.l_start = LockBase + byte;
    query.l_len = 1;
    if (::fcntl(fd, F_OFD_GETLK, &query) < 0)
        return errno;
    marked = query.l_type != F_UNLCK;
    return 0;
}

int Mark(int fd, off_t byte)
{
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = LockBase + byte;
    lock.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &lock) < 0 ? errno : 0;
}

void UnmarkAll(int fd)
{
    struct flock lock {};
    lock.l_type = F_UNLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = LockBase;
    lock.l_len = 6;
    ::fcntl(fd, F_OFD_SETLK, &lock);
}

// Holds the file's check-and-mark mutex: an exclusive flock on the open
// file description, which (unlike an exclusive byte lock) needs no write
// access and works on folders too.
class CheckMutex {
public:
    explicit CheckMutex(int fd) : fd_(fd)
    {
        while (::flock(fd_, LOCK_EX) < 0) {
            if (errno != EINTR) {
                error_ = errno;
                break;
            }
        }
    }
    ~CheckMutex()
    {
        if (error_ == 0)
            ::flock(fd_, LOCK_UN);
    }
    CheckMutex(const CheckMutex&) = delete;
    CheckMutex& operator=(const CheckMutex&) = delete;

private:
    int fd_;
    int error_ = 0;
};

// A file system without byte locks, or a write-only open of a file the
// process may not read (no readable descriptor to carry shared locks):
// sharing cannot be enforced there.
bool LocksUnavailable(int err)
{
    return err == ENOLCK || err == EOPNOTSUPP || err == ENOSYS || err == EBADF;
}

// Whether the new open conflicts with any existing one; errno on failure.
int FindConflict(int fd, DWORD access, DWORD shareMode, bool& conflict)
{
    conflict = false;
    for (const auto& bit : AccessBits) {
        if (access & bit.access) {
            if (const int err = IsMarkedByOthers(fd, bit.deniesByte, conflict); err || conflict)
                return err;
        }
        if (!(shareMode & bit.share)) {
            if (const int err = IsMarkedByOthers(fd, bit.hasByte, conflict); err || conflict)
                return err;
        }
    }
    return 0;
}

int MarkOpen(int fd, DWORD access, DWORD shareMode)
{
    for (const auto& bit : AccessBits) {
        if (access & bit.access)
            if (const int err = Mark(fd, bit.hasByte))
                return err;
        if (!(shareMode & bit.share))
            if (const int err = Mark(fd, bit.deniesByte))
                return err;
    }
    return 0;
}

} // namespace

DWORD AcquireShareAccess(int fd, DWORD access, DWORD shareMode)
{
    // An open without read, write or delete access takes no part in sharing.
    if (!(access & (GENERIC_READ | GENERIC_WRITE | DELETE)))
        return ERROR_SUCCESS;
    // The kernel's SMB client sends byte locks to the server, where they
    // lock the bytes for every other open too; the server keeps its own
    // share modes there.
    if (!VolumeKindOfOpenFile(fd).keepsShareModes)
        return ERROR_SUCCESS;
    // The mutex makes check-and-mark one step for all processes; where
    // flock is unavailable the check still runs, without that guarantee.
    CheckMutex mutex(fd);
    bool conflict = false;
    int err = FindConflict(fd, access, shareMode, conflict);
    if (err == 0 && conflict)
        return ERROR_SHARING_VIOLATION;
    if (err == 0)
        err = MarkOpen(fd, access, shareMode);
    if (err == 0 || LocksUnavailable(err))
        return ERROR_SUCCESS;
    UnmarkAll(fd);
    return Win32ErrorFromErrno(err);
}

} // namespace platform::posix
