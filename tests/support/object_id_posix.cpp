#include "tests/support/object_id.h"

#include <cerrno>
#include <cstring>

#include <sys/xattr.h>

namespace testsupport {

// ntfs-3g sets the object id through an extended attribute.
bool GiveObjectId(const std::filesystem::path& file, std::string* reason)
{
    const std::string id = "0123456789abcdef";
    if (::setxattr(file.c_str(), "system.ntfs_object_id", id.data(), id.size(), 0) == 0)
        return true;
    if (reason)
        *reason = "cannot set the object id of " + file.string() + ": " + std::strerror(errno);
    return false;
}

} // namespace testsupport
