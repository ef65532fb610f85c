// The tests' own Samba server: where it keeps its shares, and smbclient
// talking to it as a Windows client does.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/faults/fault_support.h"

namespace sambatest {

// The two shares on the server's scratch folder: streams_xattr's default
// layout ("user.DosStream.<name>:$DATA") and store_stream_type = no.
inline constexpr const char* TypedShare = "typed";
inline constexpr const char* UntypedShare = "untyped";

// The six shares for Mac clients (vfs objects = catia fruit streams_xattr),
// "mac-<metadata>-<resource>", each serving a folder of its own.
inline const std::vector<std::string>& MacShares()
{
    static const std::vector<std::string> shares{"mac-netatalk-file", "mac-netatalk-xattr", "mac-netatalk-stream",
                                                 "mac-stream-file",   "mac-stream-xattr",   "mac-stream-stream"};
    return shares;
}

// The folder a Mac share serves, or empty when the server is not running.
std::filesystem::path MacShareRoot(const std::string& share);

// The folder both shares serve, or empty with the reason the server is
// not running.
std::filesystem::path ShareRoot(std::string* reason = nullptr);

struct ClientRun {
    int status = -1;
    std::string output; // stdout and stderr together
};

// Runs smbclient's `commands` (separated by ';') on `share` as a guest.
ClientRun Smbclient(const std::string& share, const std::string& commands);

// The streams smbclient's allinfo lists for `remotePath` (share-relative,
// '\' separated), in its order.
std::vector<faults::Listed> AllInfo(const std::string& share, const std::string& remotePath);

// The extended attributes of a file or folder, in the file system's order.
std::vector<std::string> AttributeNames(const std::filesystem::path& path);

} // namespace sambatest

// Skips the test when the server is not running; fails instead under CI=true.
#define REQUIRE_SAMBA()                                                         \
    do {                                                                        \
        std::string velmoraSambaReason;                                         \
        if (sambatest::ShareRoot(&velmoraSambaReason).empty()) {                \
            if (std::getenv("CI") && std::string(std::getenv("CI")) == "true")  \
                FAIL() << "Samba test server missing: " << velmoraSambaReason;  \
            GTEST_SKIP() << "Samba test server missing: " << velmoraSambaReason; \
        }                                                                       \
    } while (0)
