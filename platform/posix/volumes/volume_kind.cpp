/*
 * Supplies the shared main-stream listing and the default operations with which volume kinds fill
 * their tables. The defaults ignore their arguments and touch no file.
 */
#include "platform/posix/volumes/volume_kind.h"

#include <cerrno>

#include <sys/stat.h>

namespace platform::posix {

int ListMainStream(const VolumeItem& item, const StreamVisitor& visit)
{
    if (!item.followLinks)
        return 0;
    struct stat st {};
    // An open descriptor is preferred to the path, so the size stays that of the opened item even
    // if the path is replaced.
    if ((item.fd >= 0 ? ::fstat(item.fd, &st) : ::stat(item.path.c_str(), &st)) < 0)
        return errno;
    if (!S_ISDIR(st.st_mode))
        visit({{}, st.st_size, {}});
    return 0;
}

std::u16string NoStatusNote(const std::string&, bool) { return {}; }

std::optional<std::string> NoStreamBytes(const std::string&, const char*)
{
    // The empty optional carries no reason, so errno is set for the caller.
    errno = ENODATA;
    return std::nullopt;
}

DWORD RefuseStreamPath(const ParsedStreamPath&, const StreamItem&, ResolvedPath&) { return ERROR_INVALID_NAME; }

OpenResult RefuseStreamOpen(const ResolvedPath&, const OpenRequest&)
{
    OpenResult result;
    result.error = ERROR_INVALID_NAME;
    return result;
}

bool ColonNeverReachesStream(const std::string&) { return false; }

} // namespace platform::posix
