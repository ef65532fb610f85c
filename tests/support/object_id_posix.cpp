#include "tests/support/object_id.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

#include <sys/xattr.h>
#include <unistd.h>

namespace testsupport {

namespace {

// An object id is unique on its volume: tests running at once each take
// their own, from the process, a count and the clock.
std::string UniqueObjectId()
{
    static std::atomic<std::uint32_t> count{0};
    const auto pid = static_cast<std::uint32_t>(::getpid());
    const std::uint32_t serial = ++count;
    const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::string id(16, '\0');
    std::memcpy(id.data(), &pid, 4);
    std::memcpy(id.data() + 4, &serial, 4);
    std::memcpy(id.data() + 8, &now, 8);
    return id;
}

} // namespace

// ntfs-3g sets the object id through an extended attribute.
bool GiveObjectId(const std::filesystem::path& file, std::string* reason)
{
    const std::string id = UniqueObjectId();
    if (::setxattr(file.c_str(), "system.ntfs_object_id", id.data(), id.size(), 0) == 0)
        return true;
    if (reason)
        *reason = "cannot set the object id of " + file.string() + ": " + std::strerror(errno);
    return false;
}

} // namespace testsupport
