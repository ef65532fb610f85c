/*
 * Takes the mount count from the environment, moves the process into its own mount namespace and
 * stacks small tmpfs there. EnterPrivateMountNamespace has to succeed before MakeExtraMounts, or
 * the mounts land in the namespace the process started in and outlive it. Nothing here unmounts.
 */
#include "bench/extra_mounts.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

namespace enumbench {

namespace {

constexpr const char* MountsFolder = "/tmp/velmora-bench-mounts";

} // namespace

int ExtraMountsAsked()
{
    const char* asked = std::getenv("VELMORA_BENCH_MOUNTS");
    // Text with no leading number gives 0; a negative count passes through, and MakeExtraMounts
    // then mounts only the covering tmpfs.
    return asked ? std::atoi(asked) : 0;
}

std::string EnterPrivateMountNamespace()
{
    if (::unshare(CLONE_NEWNS) < 0)
        return std::string("no mount namespace of its own: ") + std::strerror(errno) + " (it needs root)";
    // The new namespace starts as a copy whose shared mounts still propagate to the old one;
    // MS_REC cuts that for the whole tree.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) < 0)
        return std::string("the mounts cannot be made private: ") + std::strerror(errno);
    return {};
}

// The folders hold nothing: a tmpfs over the whole set keeps them out of
// the machine's /tmp.
void MakeExtraMounts(int count)
{
    ::mkdir(MountsFolder, 0700);
    // A folder left by an earlier run serves as well, so mkdir's result is ignored; a missing one
    // fails here.
    if (::mount("velmora-bench", MountsFolder, "tmpfs", 0, "size=1m") < 0)
        throw std::runtime_error(std::string("cannot mount a tmpfs on ") + MountsFolder + ": " + std::strerror(errno));
    // A count of 3 makes folders 0 to 2, four mounts with the covering one.
    for (int i = 0; i < count; ++i) {
        const std::string folder = std::string(MountsFolder) + "/" + std::to_string(i);
        if (::mkdir(folder.c_str(), 0700) < 0 || ::mount("velmora-bench", folder.c_str(), "tmpfs", 0, "size=4k") < 0)
            throw std::runtime_error("cannot mount extra tmpfs " + std::to_string(i) + ": " + std::strerror(errno));
    }
}

} // namespace enumbench
