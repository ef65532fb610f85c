/*
 * Both figures are read afresh from the process's own entries under /proc. Descriptors are counted
 * by resolving the links in /proc/self/fd and keeping absolute targets outside a list of folders,
 * so a count before an operation can be compared with one after it.
 */
#include "tests/faults/process_usage.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace faults {

namespace {

bool IsWithin(const std::string& path, const std::string& folder)
{
    // The character after the prefix must be a slash: /usr/lib is within /usr, /usrdata is not. An
    // empty folder matches nothing.
    return !folder.empty() && path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '/');
}

// Sockets, pipes and anonymous descriptors have no path; the system's
// folders and the home folder's hidden ones hold what the window system
// reads.
bool IsTheTestsOwn(const std::string& target)
{
    if (target.empty() || target.front() != '/')
        return false;
    const char* homeVariable = std::getenv("HOME");
    // With HOME unset or "/", the home entries below become empty strings, which IsWithin never
    // matches.
    const std::string home = homeVariable && std::string(homeVariable) != "/" ? homeVariable : "";
    const std::string elsewhere[] = {"/usr", "/etc", "/proc", "/sys", "/dev", "/run", "/var",
                                     home.empty() ? "" : home + "/.cache", home.empty() ? "" : home + "/.config",
                                     home.empty() ? "" : home + "/.local", home.empty() ? "" : home + "/.fonts"};
    return std::none_of(std::begin(elsewhere), std::end(elsewhere),
                        [&](const std::string& folder) { return IsWithin(target, folder); });
}

} // namespace

std::size_t OpenDescriptors()
{
    std::size_t count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        // The descriptor the iteration itself holds resolves to a path under /proc, so it is not
        // counted.
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (!error && IsTheTestsOwn(target))
            ++count;
    }
    return count;
}

std::size_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    std::size_t resident = 0;
    // The second field is the resident page count: 1000 pages of 4096 bytes give 4096000.
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

} // namespace faults
