/*
 * Locates the test server through the VELMORA_SAMBA_DIR directory and drives it with smbclient.
 * ShareRoot decides whether the server is there, and the Mac share folders and the port number
 * both hang on its answer. AllInfo turns the text of one smbclient run into rows a test can
 * compare, while AttributeNames bypasses the server and asks the file system itself.
 */
#include "tests/samba/samba_server.h"

#include <fstream>

#include <sstream>

#include <sys/xattr.h>

#include "platform/wide.h"
#include "tests/faults/scratch_mount.h"
#include "tests/support/test_volume.h"

namespace fs = std::filesystem;

namespace sambatest {

namespace {

std::string Port()
{
    std::string reason;
    const fs::path root = ShareRoot(&reason);
    return root.empty() ? std::string() : testsupport::ReadFirstLine(root.parent_path() / "port");
}

// "stream: [:name:$DATA], 12 bytes" → {":name:$DATA", 12}.
bool ParseStreamLine(const std::string& line, faults::Listed& stream)
{
    constexpr std::string_view head = "stream: [";
    // The last "], " ends the name, so a name that holds "], " itself is still taken whole.
    const auto close = line.rfind("], ");
    if (!line.starts_with(head) || close == std::string::npos)
        return false;
    stream.name = platform::FromUtf8(line.substr(head.size(), close - head.size()));
    // In the example above the name ends at index 20, so the number starts at 23; stoll stops at
    // the space before "bytes".
    stream.size = std::stoll(line.substr(close + 3));
    return true;
}

} // namespace

fs::path ShareRoot(std::string* reason)
{
    const char* dir = std::getenv("VELMORA_SAMBA_DIR");
    if (!dir || !*dir) {
        if (reason)
            *reason = "VELMORA_SAMBA_DIR is not set (run the tests through ctest)";
        return {};
    }
    // The port file stands for a running server; without it the reason comes from a file beside
    // the directory, named with ".unavailable" appended.
    if (!fs::exists(fs::path(dir) / "port")) {
        const std::string why = testsupport::ReadFirstLine(std::string(dir) + ".unavailable");
        if (reason)
            *reason = why.empty() ? "the server is not running" : why;
        return {};
    }
    return fs::path(dir) / "share";
}

fs::path MacShareRoot(const std::string& share)
{
    const fs::path root = ShareRoot();
    return root.empty() ? root : root.parent_path() / share;
}

ClientRun Smbclient(const std::string& share, const std::string& commands)
{
    ClientRun run;
    run.status = faults::RunProgram({"smbclient", "//127.0.0.1/" + share, "-p", Port(), "-N", "-c", commands},
                                    &run.output);
    return run;
}

std::vector<faults::Listed> AllInfo(const std::string& share, const std::string& remotePath)
{
    const ClientRun run = Smbclient(share, "allinfo \"" + remotePath + "\"");
    EXPECT_EQ(run.status, 0) << run.output;
    std::vector<faults::Listed> streams;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        faults::Listed stream;
        if (ParseStreamLine(line, stream))
            streams.push_back(stream);
    }
    return streams;
}

std::vector<std::string> AttributeNames(const fs::path& path)
{
    std::string names(65536, '\0');
    const ssize_t got = ::listxattr(path.c_str(), names.data(), names.size());
    std::vector<std::string> out;
    // Each name ends in a null: "user.a\0user.b\0" gives got = 14 and names at 0 and 7. A failed
    // call (-1) gives an empty list, just as a file without attributes does.
    for (std::size_t at = 0; got > 0 && at < static_cast<std::size_t>(got);) {
        const auto end = names.find('\0', at);
        out.push_back(names.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

} // namespace sambatest
