/*
 * Finds a running GVfs session through small text files in the folder that VELMORA_GVFS_DIR names,
 * and makes per-test folders on its share. Running reads those files afresh at each call, and an
 * empty uri means no session. EnterSession builds on it and changes this process's environment.
 * SharedFolder writes through smbclient, while Local gives the same item's path through the
 * session's folder.
 */
#include "tests/gvfs/gvfs_session.h"

#include <cstdlib>
#include <fstream>

#include <unistd.h>

#include "tests/samba/samba_server.h"
#include "tests/support/test_volume.h"

namespace fs = std::filesystem;

namespace gvfstest {

namespace {

// A missing or empty file gives an empty string, which callers take as "not there".
std::string FirstLine(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

} // namespace

Session Running(std::string* reason)
{
    const char* dir = std::getenv("VELMORA_GVFS_DIR");
    if (!dir || !*dir) {
        *reason = "VELMORA_GVFS_DIR is not set (run the tests through ctest)";
        return {};
    }
    // The file "samba" holds another folder's path, and the port is read from there.
    Session session{FirstLine(fs::path(dir) / "uri"), FirstLine(fs::path(dir) / "folder"),
                    FirstLine(fs::path(FirstLine(fs::path(dir) / "samba")) / "port")};
    if (session.uri.empty()) {
        // The reason lies beside the folder, not in it: for /t/gvfs it is /t/gvfs.unavailable.
        const std::string why = FirstLine(std::string(dir) + ".unavailable");
        *reason = why.empty() ? "the session is not running" : why;
    }
    return session;
}

bool EnterSession(std::string* reason)
{
    if (Running(reason).uri.empty())
        return false;
    // Not null here, since Running has just found a uri through it.
    const fs::path dir = std::getenv("VELMORA_GVFS_DIR");
    const std::string run = (dir / "run").string();
    ::setenv("DBUS_SESSION_BUS_ADDRESS", FirstLine(dir / "bus-address").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    ::setenv("GIO_USE_VOLUME_MONITOR", "unix", 1);
    ::setenv("VELMORA_SAMBA_DIR", FirstLine(dir / "samba").c_str(), 1);
    return true;
}

SharedFolder::SharedFolder()
{
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // A parameterized test's name holds a slash, which would nest folders: "Lists/find_stream"
    // becomes "Lists-find_stream". The process id keeps parallel runs apart.
    name_ = std::string("gvfs-") + test->name() + "-" + std::to_string(::getpid());
    for (char& c : name_)
        if (c == '/')
            c = '-';
    server_ = sambatest::ShareRoot() / name_;
    // Must exist before Put, which changes into it.
    fs::create_directories(server_);
    Put("f.txt", MainBytes);
    Put("f.txt:Zone.Identifier", ZoneBytes);
}

SharedFolder::~SharedFolder()
{
    // Taking the error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(server_, ignored);
}

fs::path SharedFolder::Local(const std::string& item) const
{
    std::string reason;
    return Running(&reason).folder / name_ / item;
}

void SharedFolder::Put(const std::string& item, const std::string& bytes) const
{
    // Staged beside the share's root, so the share never shows it.
    const fs::path source = sambatest::ShareRoot().parent_path() / (name_ + ".put");
    testsupport::WriteBytes(source, bytes);
    const auto run = sambatest::Smbclient(sambatest::TypedShare, "cd \"" + name_ + "\"; put \"" + source.string()
                                                                      + "\" \"" + item + "\"");
    fs::remove(source);
    EXPECT_EQ(run.status, 0) << run.output;
}

} // namespace gvfstest
