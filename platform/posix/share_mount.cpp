#include "platform/posix/share_mount.h"

#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace platform::posix {

namespace {

// The super options of the mount with the device "major:minor" in
// /proc/self/mountinfo ("ID PARENT MAJ:MIN ROOT POINT OPTIONS [TAGS] - TYPE
// SOURCE SUPEROPTIONS"); false when there is none.
bool FindSuperOptions(const std::string& device, std::string& options)
{
    std::ifstream table("/proc/self/mountinfo");
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string id, parent, numbers;
        if (!(fields >> id >> parent >> numbers) || numbers != device)
            continue;
        std::string field;
        while (fields >> field && field != "-") {
        }
        std::string type, source;
        if (fields >> type >> source >> options)
            return true;
    }
    return false;
}

} // namespace

bool OptionsMapColons(std::string_view options)
{
    while (!options.empty()) {
        const auto comma = options.find(',');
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
    const std::string device = std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
    std::string options;
    return !FindSuperOptions(device, options) || OptionsMapColons(options);
}

} // namespace platform::posix
