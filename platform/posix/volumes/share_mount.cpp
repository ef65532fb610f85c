/*
 * Answers how a share is mounted in three steps: stat gives the path's device number, FindMountOf
 * gives that device's super options, and HasOption looks for single words in them. The path
 * functions look the mount up on every call and keep nothing themselves.
 */
#include "platform/posix/volumes/share_mount.h"

#include <optional>
#include <string>

#include <sys/stat.h>

#include "platform/posix/volumes/mount_table.h"

namespace platform::posix {

namespace {

bool HasOption(std::string_view options, std::string_view wanted)
{
    // Whole items are compared, so "noserverino" does not match "serverino". With "rw,mapposix"
    // the first pass tests "rw" and drops "rw,"; the second finds no comma and tests the rest.
    while (!options.empty()) {
        const auto comma = options.find(',');
        if (options.substr(0, comma) == wanted)
            return true;
        if (comma == std::string_view::npos)
            break;
        options.remove_prefix(comma + 1);
    }
    return false;
}

// The super options of the mount that holds hostPath, if it is found.
std::optional<std::string> SuperOptionsOf(const std::string& hostPath)
{
    struct stat st {};
    MountTableEntry mount;
    if (::stat(hostPath.c_str(), &st) < 0 || !FindMountOf(st.st_dev, mount))
        return std::nullopt;
    return mount.superOptions;
}

} // namespace

bool OptionsMapColons(std::string_view options)
{
    return HasOption(options, "mapposix") || HasOption(options, "mapchars");
}

bool OptionsShareInodes(std::string_view options)
{
    return HasOption(options, "serverino");
}

bool MountMapsColons(const std::string& hostPath)
{
    const auto options = SuperOptionsOf(hostPath);
    return !options || OptionsMapColons(*options);
}

bool MountReachesShareStreams(const std::string& hostPath)
{
    const auto options = SuperOptionsOf(hostPath);
    return options && !OptionsMapColons(*options) && !OptionsShareInodes(*options);
}

} // namespace platform::posix
