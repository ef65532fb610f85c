/*
 * Carries out an open request on a resolved path and returns a FileObject or a Win32 error. A path
 * with a volume kind is opened by that kind; others go to OpenOnHost, which sends special files
 * and unfollowable links to a path-only open. The rest are opened without truncating, checked by
 * fstat, marked for sharing, and truncated last. That order matters: a request refused for sharing
 * must leave the contents of an existing file untouched.
 */
#include "platform/posix/open_file.h"

#include <cerrno>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/open_testseam.h"
#include "platform/posix/volumes/volume_kind.h"
#include "platform/posix/errors.h"
#include "platform/posix/share_modes.h"

namespace platform::posix {

namespace {

// A function-local static, built on first use; it starts empty, and OpenOnHost then skips the
// call.
std::function<void(const std::string&)>& CheckToOpenHook()
{
    static std::function<void(const std::string&)> between;
    return between;
}

constexpr int CommonFlags = O_CLOEXEC | O_NOCTTY;
constexpr mode_t NewFileMode = 0666;

int AccessFlags(DWORD access)
{
    const bool read = access & GENERIC_READ;
    const bool write = access & GENERIC_WRITE;
    if (read && write)
        return O_RDWR;
    // Access with neither read nor write, such as DELETE alone, still needs a descriptor and gets
    // a read-only one.
    return write ? O_WRONLY : O_RDONLY;
}

// Opens without waiting: should the path have become a FIFO since it was
// looked at, the open returns at once instead of waiting for a writer.
int OpenRetryingOnSignal(const std::string& host, int flags)
{
    int fd;
    do {
        fd = ::open(host.c_str(), flags | CommonFlags | O_NONBLOCK, NewFileMode);
    } while (fd < 0 && errno == EINTR);
    // The status flags opened with, less O_NONBLOCK (F_SETFL takes only
    // the status flags and leaves the rest as the open made them).
    if (fd >= 0)
        ::fcntl(fd, F_SETFL, flags | CommonFlags);
    return fd;
}

bool IsSpecialFile(mode_t mode)
{
    return S_ISFIFO(mode) || S_ISSOCK(mode) || S_ISCHR(mode) || S_ISBLK(mode);
}

bool IsSpecialFile(const std::string& host)
{
    struct stat st {};
    return ::lstat(host.c_str(), &st) == 0 && IsSpecialFile(st.st_mode);
}

// An item that is opened by its path alone: reading its data, writing or
// truncating it fail as the system cannot reach them.
OpenResult OpenPathOnly(const ResolvedPath& path, const OpenRequest& request, PathOnly kind)
{
    OpenResult result;
    if (request.disposition == CREATE_NEW) {
        result.error = ERROR_FILE_EXISTS;
        return result;
    }
    if (WritesOrTruncates(request)) {
        result.error = ERROR_CANT_ACCESS_FILE;
        return result;
    }
    // O_PATH names the item without opening its data, so a FIFO does not wait and a device is not
    // touched; with O_NOFOLLOW a link is opened itself instead of its target.
    UniqueFd fd(::open(path.host.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid()) {
        result.error = Win32ErrorForPath(errno, path.host);
        return result;
    }
    auto file = std::make_shared<FileObject>();
    file->fd = std::move(fd);
    file->access = request.access;
    file->pathOnly = kind;
    file->hostPath = path.host;
    file->stream = path.stream;
    // CREATE_ALWAYS was turned away above as a truncating request, so OPEN_ALWAYS is the one
    // disposition left that reports an existing item.
    result.error = request.disposition == OPEN_ALWAYS ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS;
    result.file = std::move(file);
    return result;
}

struct RawOpen {
    UniqueFd fd;
    bool existed = false;
    int error = 0;
};

// Opens an existing file, or creates it anew, as the disposition says.
// Never truncates: that waits for the share check.
RawOpen OpenForDisposition(const std::string& host, int flags, DWORD disposition)
{
    RawOpen result;
    const bool mayOpen = disposition != CREATE_NEW;
    const bool mayCreate = disposition == CREATE_NEW || disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
    // Opening and creating are separate steps so that existed is exact. For OPEN_ALWAYS on a
    // missing file, the plain open gives ENOENT and the O_EXCL create follows; if another process
    // creates the file first, that gives EEXIST and the next round opens it with existed true.
    for (;;) {
        if (mayOpen) {
            result.fd = UniqueFd(OpenRetryingOnSignal(host, flags));
            if (result.fd.valid()) {
                result.existed = true;
                return result;
            }
            if (errno != ENOENT || !mayCreate) {
                result.error = errno;
                return result;
            }
        }
        result.fd = UniqueFd(OpenRetryingOnSignal(host, flags | O_CREAT | O_EXCL));
        // With CREATE_NEW an EEXIST is the final answer, which OpenError turns into
        // ERROR_FILE_EXISTS.
        if (result.fd.valid() || errno != EEXIST || !mayOpen) {
            result.error = result.fd.valid() ? 0 : errno;
            return result;
        }
        // Created by someone else in between: open it as existing.
    }
}

DWORD OpenError(int err, const std::string& host, DWORD disposition)
{
    if (err == EEXIST && disposition == CREATE_NEW)
        return ERROR_FILE_EXISTS;
    return Win32ErrorForPath(err, host);
}

bool Truncates(DWORD disposition, bool existed)
{
    // A file that CREATE_ALWAYS has just made is empty already. TRUNCATE_EXISTING needs no such
    // test, as it cannot create.
    return disposition == TRUNCATE_EXISTING || (disposition == CREATE_ALWAYS && existed);
}

int TruncateOpened(const FileObject& file)
{
    // ftruncate needs a descriptor open for writing; without GENERIC_WRITE the descriptor is
    // read-only, so the path is used.
    const int rc = (file.access & GENERIC_WRITE) ? ::ftruncate(file.fd.get(), 0)
                                                 : ::truncate(file.hostPath.c_str(), 0);
    return rc < 0 ? errno : 0;
}

// Share-mode marks are shared byte locks, which need a descriptor open for
// reading: a write-only open gets a second, read-only one to carry them.
UniqueFd ReadableForLocks(const std::string& host, DWORD access)
{
    // No second descriptor is needed when the first can read, or when the access takes no part in
    // sharing. If the second open fails, the invalid result makes the caller mark the first
    // descriptor instead.
    if (access & GENERIC_READ || !(access & (GENERIC_WRITE | DELETE)))
        return UniqueFd();
    return UniqueFd(OpenRetryingOnSignal(host, O_RDONLY));
}

} // namespace

bool WritesOrTruncates(const OpenRequest& request)
{
    return (request.access & GENERIC_WRITE) || request.disposition == CREATE_ALWAYS
        || request.disposition == TRUNCATE_EXISTING;
}

OpenResult OpenResolved(const ResolvedPath& path, const OpenRequest& request)
{
    if (path.kind)
        return path.kind->openStream(path, request);
    return OpenOnHost(path, request);
}

OpenResult OpenOnHost(const ResolvedPath& path, const OpenRequest& request, HostOpen how)
{
    if (path.unfollowable && !path.isStream())
        return OpenPathOnly(path, request, PathOnly::Unfollowable);
    if (IsSpecialFile(path.host))
        return OpenPathOnly(path, request, PathOnly::SpecialFile);
    if (CheckToOpenHook())
        CheckToOpenHook()(path.host);
    OpenResult result;
    RawOpen raw = how.existingForReading
        ? OpenForDisposition(path.host, O_RDONLY | how.extraFlags, OPEN_EXISTING)
        : OpenForDisposition(path.host, AccessFlags(request.access) | how.extraFlags, request.disposition);
    // A folder cannot be opened for writing and gives EISDIR; backup semantics ask for a handle to
    // it all the same, so it is reopened read-only. The request's own disposition is still checked
    // against folders below.
    if (!raw.fd.valid() && raw.error == EISDIR && request.backupSemantics)
        raw = OpenForDisposition(path.host, O_RDONLY | O_DIRECTORY, OPEN_EXISTING);
    if (!raw.fd.valid() && how.existingForReading && raw.error == ENOENT && request.disposition == OPEN_ALWAYS) {
        result.error = ERROR_INVALID_NAME;
        return result;
    }
    if (!raw.fd.valid()) {
        result.error = OpenError(raw.error, path.host, request.disposition);
        return result;
    }
    struct stat st {};
    if (::fstat(raw.fd.get(), &st) < 0) {
        result.error = Win32ErrorFromErrno(errno);
        return result;
    }
    if (IsSpecialFile(st.st_mode)) // it became one since it was looked at
        return OpenPathOnly(path, request, PathOnly::SpecialFile);
    const bool isFolder = S_ISDIR(st.st_mode);
    // A folder has no contents to truncate, so CREATE_ALWAYS and TRUNCATE_EXISTING are refused
    // even with backup semantics.
    if (isFolder && (!request.backupSemantics || Truncates(request.disposition, raw.existed))) {
        result.error = ERROR_ACCESS_DENIED;
        return result;
    }
    UniqueFd lockFd = ReadableForLocks(path.host, request.access);
    const int markedFd = lockFd.valid() ? lockFd.get() : raw.fd.get();
    if (const DWORD shareError = AcquireShareAccess(markedFd, request.access, request.shareMode)) {
        result.error = shareError;
        return result;
    }
    auto file = std::make_shared<FileObject>();
    file->fd = std::move(raw.fd);
    // The share marks belong to the open file description, so the descriptor carrying them must
    // live as long as the FileObject; closing it would drop them.
    file->lockFd = std::move(lockFd);
    file->access = request.access;
    file->isFolder = isFolder;
    file->hostPath = path.host;
    file->stream = path.stream;
    if (Truncates(request.disposition, raw.existed)) {
        // On failure the local file object is destroyed on return, which closes its descriptors
        // and so releases the share marks; result.file stays null.
        if (const int err = TruncateOpened(*file)) {
            result.error = Win32ErrorFromErrno(err);
            return result;
        }
    }
    // OPEN_EXISTING also finds an existing file but reports ERROR_SUCCESS, since existence was
    // required there.
    const bool reportsExisting = raw.existed
        && (request.disposition == CREATE_ALWAYS || request.disposition == OPEN_ALWAYS);
    result.error = reportsExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS;
    result.file = std::move(file);
    return result;
}

} // namespace platform::posix

void platform::testseam::BetweenCheckAndOpen(std::function<void(const std::string& hostPath)> between)
{
    // Replaces the earlier hook; passing an empty function switches it off.
    platform::posix::CheckToOpenHook() = std::move(between);
}
