// The mounts the test machine makes before the kernel tests run
// (tests/kernel/guest-mounts.sh): SMB shares mounted by the kernel's
// client, the kernel's NFS server mounted with versions 3 and 4.2, an NTFS
// volume mounted by ntfs3, and a local folder. Each is named by an
// environment variable; outside the machine none is set.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace kerneltest {

// The mount's root folder from the environment variable `variable`, or
// empty with the reason it is missing.
std::filesystem::path MountRoot(const char* variable, std::string* reason = nullptr);

inline constexpr const char* SmbDefault = "VELMORA_KERNEL_SMB_DEFAULT";
inline constexpr const char* SmbNoMapPosix = "VELMORA_KERNEL_SMB_NOMAPPOSIX";
inline constexpr const char* SmbServerIno = "VELMORA_KERNEL_SMB_SERVERINO";
inline constexpr const char* Smb3Default = "VELMORA_KERNEL_SMB3_DEFAULT";
inline constexpr const char* Smb3NoMapPosix = "VELMORA_KERNEL_SMB3_NOMAPPOSIX";
inline constexpr const char* Nfs3 = "VELMORA_KERNEL_NFS3";
inline constexpr const char* Nfs42 = "VELMORA_KERNEL_NFS42";
inline constexpr const char* Ntfs3 = "VELMORA_KERNEL_NTFS3";
inline constexpr const char* Local = "VELMORA_KERNEL_LOCAL";

// The mount's name in test names: "smb_default", "nfs3", ...
std::string ShortName(const char* variable);

} // namespace kerneltest

// Skips the test when the mount is missing; fails instead under CI=true.
#define REQUIRE_KERNEL_MOUNT(variable)                                            \
    do {                                                                         \
        std::string velmoraKernelReason;                                         \
        if (kerneltest::MountRoot((variable), &velmoraKernelReason).empty()) {   \
            const char* velmoraCi = std::getenv("CI");                           \
            if (velmoraCi && std::string(velmoraCi) == "true")                   \
                FAIL() << velmoraKernelReason;                                   \
            GTEST_SKIP() << velmoraKernelReason;                                 \
        }                                                                        \
    } while (0)
