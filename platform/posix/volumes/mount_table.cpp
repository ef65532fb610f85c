#include "platform/posix/volumes/mount_table.h"

#include <fstream>

#include <sys/sysmacros.h>

namespace platform::posix {

namespace {

// The next space-separated field of `rest`, taken off its front; empty at
// the end. Spaces in paths are written as \040, so none splits a field.
std::string_view NextField(std::string_view& rest)
{
    const auto start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        rest = {};
        return {};
    }
    rest.remove_prefix(start);
    const auto field = rest.substr(0, rest.find(' '));
    rest.remove_prefix(field.size());
    return field;
}

} // namespace

// Each line: "ID PARENT MAJ:MIN ROOT POINT OPTIONS [TAGS…] - TYPE SOURCE SUPEROPTIONS".
bool ReadMountInfoLine(std::string_view line, std::string_view device, MountTableEntry& entry)
{
    std::string_view rest = line;
    NextField(rest);
    NextField(rest);
    if (NextField(rest) != device)
        return false;
    const auto separator = rest.find(" - ");
    if (separator == std::string_view::npos)
        return false;
    rest.remove_prefix(separator + 3);
    const auto type = NextField(rest);
    NextField(rest); // the source
    const auto options = NextField(rest);
    if (type.empty() || options.empty())
        return false;
    entry.type = type;
    entry.superOptions = options;
    return true;
}

bool FindMountOf(dev_t device, MountTableEntry& entry)
{
    const std::string wanted = std::to_string(major(device)) + ":" + std::to_string(minor(device));
    std::ifstream table("/proc/self/mountinfo");
    std::string line;
    while (std::getline(table, line))
        if (ReadMountInfoLine(line, wanted, entry))
            return true;
    return false;
}

} // namespace platform::posix
