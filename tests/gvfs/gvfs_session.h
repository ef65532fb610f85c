// The tests' own file-manager connection (scripts/gvfs-session.sh): the
// Samba test server's share "typed" opened through GVfs, its location as a
// GTK file manager names it and its local folder under gvfsd-fuse.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace gvfstest {

struct Session {
    std::string uri;              // "smb://127.0.0.1:PORT/typed"
    std::filesystem::path folder; // ".../gvfs/smb-share:port=PORT,server=127.0.0.1,share=typed"
    std::string port;             // the server's
};

// The running session; an empty uri with the reason when there is none.
Session Running(std::string* reason);

// Makes the session's bus, runtime folder and Samba server this process's
// own, as a desktop session's programs have them; before GIO is first used.
// False with the reason when the session is not running.
bool EnterSession(std::string* reason);

// A folder of the share for one test, with f.txt (22 bytes) carrying the
// stream Zone.Identifier (26 bytes) written by smbclient as a Windows
// client writes it.
class SharedFolder {
public:
    SharedFolder();
    ~SharedFolder();
    SharedFolder(const SharedFolder&) = delete;
    SharedFolder& operator=(const SharedFolder&) = delete;

    // The folder's name on the share.
    const std::string& Name() const { return name_; }
    // `item` through the file manager's local folder.
    std::filesystem::path Local(const std::string& item) const;
    // `item` on the server's own disk.
    std::filesystem::path OnServer(const std::string& item) const { return server_ / item; }
    // Writes `bytes` to `item` (a file, or "file:stream") through the server.
    void Put(const std::string& item, const std::string& bytes) const;

private:
    std::string name_;
    std::filesystem::path server_; // the folder on the server's own disk
};

inline const std::string MainBytes = "main stream, 22 bytes.";
inline const std::string ZoneBytes = "[ZoneTransfer]\r\nZoneId=3\r\n";

} // namespace gvfstest

// Skips the test when the session is not running; fails instead under CI=true.
#define REQUIRE_GVFS()                                                          \
    do {                                                                        \
        std::string velmoraGvfsReason;                                          \
        if (!gvfstest::EnterSession(&velmoraGvfsReason)) {                      \
            if (std::getenv("CI") && std::string(std::getenv("CI")) == "true")  \
                FAIL() << "GVfs test session missing: " << velmoraGvfsReason;   \
            GTEST_SKIP() << "GVfs test session missing: " << velmoraGvfsReason; \
        }                                                                       \
    } while (0)
