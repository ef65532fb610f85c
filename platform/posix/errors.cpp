#include "platform/posix/errors.h"

#include <cerrno>

#include <sys/stat.h>

#include "platform/posix/stream_path.h"

namespace platform::posix {

DWORD Win32ErrorFromErrno(int err)
{
    switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EROFS: return ERROR_WRITE_PROTECT;
    case EBUSY:
    case ETXTBSY:
    case EAGAIN: return ERROR_SHARING_VIOLATION;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EILSEQ: return ERROR_INVALID_NAME; // a name the file system cannot store
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EIO: return ERROR_IO_DEVICE;
    case EOPNOTSUPP: return ERROR_NOT_SUPPORTED;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ELOOP: return ERROR_CANT_RESOLVE_FILENAME;
    case ELIBACC: // ntfs-3g: a reparse point it cannot follow
    case ENXIO:   // a special file reached as a file: no device or reader behind it
    case ENODEV: return ERROR_CANT_ACCESS_FILE;
    case EFBIG: return ERROR_FILE_TOO_LARGE;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    // A volume or a server that went away, as Windows names each cause.
    case ENOTCONN: // a FUSE volume whose process ended: its device is gone
    case ENOLINK: return ERROR_DEV_NOT_EXIST;
    case ENOMEDIUM: return ERROR_NOT_READY;
    case ESTALE: return ERROR_FILE_INVALID; // the file is no longer on the volume it was opened on
    case ECONNRESET:
    case ENETRESET:
    case ESHUTDOWN: return ERROR_NETNAME_DELETED;
    case ECONNABORTED: return ERROR_CONNECTION_ABORTED;
    case ETIMEDOUT: return ERROR_SEM_TIMEOUT;
    case EHOSTDOWN: return ERROR_HOST_DOWN;
    case EHOSTUNREACH: return ERROR_HOST_UNREACHABLE;
    case ENETUNREACH: return ERROR_NETWORK_UNREACHABLE;
    case ECONNREFUSED: return ERROR_CONNECTION_REFUSED;
    case ENETDOWN:
    case EREMOTEIO: return ERROR_UNEXP_NET_ERR;
    default: return ERROR_GEN_FAILURE;
    }
}

DWORD MissingPathError(const std::string& hostPath)
{
    struct stat st {};
    // For a missing "/a/b/c" this looks at "/a/b": an existing folder gives 2, while a missing
    // one, or a plain file in its place, gives 3.
    if (::stat(ParentFolder(hostPath).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return ERROR_FILE_NOT_FOUND;
    return ERROR_PATH_NOT_FOUND;
}

DWORD Win32ErrorForPath(int err, const std::string& hostPath)
{
    // MissingPathError calls stat and may change errno, so err is taken by value and callers
    // should not read errno afterwards.
    return err == ENOENT ? MissingPathError(hostPath) : Win32ErrorFromErrno(err);
}

bool NoAttributeHere(int err) { return err == ENOTSUP || err == ENOSYS || err == ENODATA; }

bool NoAttributeStreamsHere(int err) { return NoAttributeHere(err) || err == EINVAL || err == E2BIG; }

DWORD Win32ErrorForAttribute(int err)
{
    switch (err) {
    case ENODATA: return ERROR_FILE_NOT_FOUND;
    case E2BIG: return ERROR_FILE_TOO_LARGE;
    default: return Win32ErrorFromErrno(err);
    }
}

} // namespace platform::posix
