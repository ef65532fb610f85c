/*
 * Finds the scratch volume through the environment, makes folders for single tests and moves raw
 * bytes in and out of files and streams. A missing volume is reported as an empty path with a
 * reason, while WriteBytes and ReadBytes throw. ScratchDir creates its folder on construction and
 * removes it on destruction, so it must outlive whatever uses its paths.
 */
#include "tests/support/test_volume.h"

#include <atomic>
#include <cstdlib>
#include <fstream>

#include "platform/win32.h"
#include "tests/support/volume_host.h"

namespace fs = std::filesystem;

namespace testsupport {

namespace {

// The mount script leaves the reason of a failed mount beside the folder.
std::string ReadReason(const fs::path& dir, const std::string& fallback)
{
    // Joined as text, not with `/`, so the file is the folder's sibling: "vol" gives
    // "vol.unavailable".
    std::ifstream in(dir.string() + ".unavailable");
    std::string reason;
    std::getline(in, reason);
    return reason.empty() ? fallback : reason;
}

std::string UniqueName()
{
    // The counter separates folders within one process, the process id those of parallel runs.
    static std::atomic<int> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "test";
    // Parameterized tests have slashes in their names, which would otherwise nest folders:
    // "A/B.C/0" becomes "A_B.C_0".
    for (char& c : name)
        if (c == '/')
            c = '_';
    return name + "-" + std::to_string(host::ProcessId()) + "-" + std::to_string(counter++);
}

} // namespace

fs::path NtfsRoot(std::string* reason)
{
    const char* dir = std::getenv("VELMORA_NTFS_DIR");
    if (!dir || !*dir) {
        if (reason)
            *reason = "VELMORA_NTFS_DIR is not set (run the tests through ctest)";
        return {};
    }
    const fs::path root = fs::path(dir).make_preferred();
    std::string why;
    if (!host::IsStreamsVolume(root, why)) {
        if (reason)
            *reason = ReadReason(root, why);
        return {};
    }
    return root;
}

// Empty when the volume is missing, and a ScratchDir would then land in the current directory;
// check with REQUIRE_NTFS first.
fs::path NtfsTestParent() { return NtfsRoot(); }

fs::path PlainTestParent() { return fs::current_path(); }

bool PlainFsAvailable(std::string* reason) { return host::PlainFsAvailable(reason); }

ScratchDir::ScratchDir(const fs::path& parent) : path_(parent / UniqueName())
{
    fs::create_directories(path_);
}

ScratchDir::~ScratchDir()
{
    // With an error code remove_all reports failure without throwing, which in a destructor would
    // end the process.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

fs::path ScratchDir::path(const std::string& name) const
{
    // As char8_t the name is read as UTF-8 on every host, whatever the narrow encoding.
    return path_ / fs::path(std::u8string(name.begin(), name.end()));
}

std::u16string ScratchDir::u16() const { return path_.u16string(); }

std::u16string ScratchDir::u16(const std::string& name) const
{
    return u16() + platform::PathDelim + platform::FromUtf8(name);
}

std::u16string U16(const fs::path& path) { return platform::FromUtf8(path.string()); }

fs::path StreamPath(const fs::path& item, const std::string& name)
{
    fs::path stream = item;
    // `+=` appends without the separator that `/` would put before the colon.
    stream += u8":";
    stream += std::u8string(name.begin(), name.end());
    return stream;
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    // Binary mode keeps Windows from turning "\n" into "\r\n".
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string ReadFirstLine(const fs::path& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

std::string ReadRest(void* handle)
{
    std::string bytes;
    char buffer[8192];
    DWORD got = 0;
    // Starts at the handle's current position; a failed read ends the loop just as the end of the
    // data does.
    while (ReadFile(static_cast<HANDLE>(handle), buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    return bytes;
}

} // namespace testsupport
