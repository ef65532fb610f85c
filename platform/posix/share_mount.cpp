/*
 * Decides whether a mount rewrites ':' in names by looking up the path's device in the mount table
 * and scanning that mount's options.
 */
#include "platform/posix/share_mount.h"

#include <sys/stat.h>

#include "platform/posix/mount_table.h"

namespace platform::posix {

bool OptionsMapColons(std::string_view options)
{
    while (!options.empty()) {
        const auto comma = options.find(',');
        // Options are compared whole, so "nomapposix" does not count as "mapposix".
        const auto option = options.substr(0, comma);
        if (option == "mapposix" || option == "mapchars")
            return true;
        if (comma == std::string_view::npos)
            break;
        options.remove_prefix(comma + 1);
    }
    return false;
}

bool MountMapsColons(const std::string& hostPath)
{
    struct stat st {};
    if (::stat(hostPath.c_str(), &st) < 0)
        return true;
    MountTableEntry mount;
    return !FindMountOf(st.st_dev, mount) || OptionsMapColons(mount.superOptions);
}

} // namespace platform::posix
