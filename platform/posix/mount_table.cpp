/*
 * Finds a device's file system type and super options by scanning the process's mount list; the
 * first complete line with its numbers wins.
 */
#include "platform/posix/mount_table.h"

#include <fstream>
#include <sstream>

#include <sys/sysmacros.h>

namespace platform::posix {

// Each line: "ID PARENT MAJ:MIN ROOT POINT OPTIONS [TAGS…] - TYPE SOURCE SUPEROPTIONS".
bool FindMountOf(dev_t device, MountTableEntry& entry)
{
    const std::string wanted = std::to_string(major(device)) + ":" + std::to_string(minor(device));
    std::ifstream table("/proc/self/mountinfo");
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string id, parent, numbers;
        if (!(fields >> id >> parent >> numbers) || numbers != wanted)
            continue;
        // The tags vary in number, so fields are skipped up to the lone "-" instead of being
        // counted; the type follows it.
        std::string field;
        while (fields >> field && field != "-") {
        }
        std::string source;
        if (fields >> entry.type >> source >> entry.superOptions)
            return true;
    }
    return false;
}

} // namespace platform::posix
