/*
 * Builds the NTFS test data once per run and hands the mounts to the tests. A gtest environment
 * writes the files, streams and links through one mount with Windows-style streams, then mounts
 * copies of that image in the ways MountKinds lists. The mounts and the text of a failure are kept
 * in static members, which MountOf and MountFailure read, so a test checks MountFailure before it
 * uses a mount. The stream lists serve twice: WriteDataSet writes from them and the tests compare
 * against them, so a change to a name or size moves both sides.
 */
#include "tests/ntfs/ntfs_mounts.h"

#include <map>
#include <sstream>
#include <stdexcept>

#include <sys/xattr.h>

#include "tests/support/test_volume.h"

namespace fs = std::filesystem;

namespace ntfstest {

namespace {

// Bytes that differ from byte to byte, so a misplaced stretch shows.
std::string Pattern(std::size_t size, unsigned seed)
{
    std::string bytes(size, '\0');
    // The i / 251 term stops the pattern from repeating every 256 bytes: with seed 1, byte 0 is 7
    // and byte 256 is 8. The seed shifts the whole sequence, so two streams of equal size still
    // differ.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + seed * 7 + i / 251) & 0xFF);
    return bytes;
}

class Volumes : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Stays in scope for the whole of SetUp because the loop below still copies its image.
        faults::ScratchMount source({"ntfs-3g", "streams_interface=windows"}, testsupport::PlainTestParent());
        if (!source.failure().empty()) {
            failure_ = source.failure();
            return;
        }
        WriteDataSet(source.root());
        // Stopped before the copies are made, so that they come from a finished volume and not one
        // still being written.
        source.Stop();
        for (const auto& kind : MountKinds()) {
            auto mount = std::make_unique<faults::ScratchMount>(kind.how, testsupport::PlainTestParent(),
                                                                source.image());
            if (!mount->failure().empty()) {
                // Mounts made earlier in the loop stay in mounts_; the failure text alone makes
                // REQUIRE_NTFS_MOUNTS turn the tests away.
                failure_ = std::string(kind.name) + ": " + mount->failure();
                return;
            }
            mounts_[kind.mount] = std::move(mount);
        }
    }
    // Destroys the mounts while the program is still running, not during static destruction.
    // Pointers from MountOf are invalid afterwards.
    void TearDown() override { mounts_.clear(); }

    static void WriteDataSet(const fs::path& root)
    {
        testsupport::WriteBytes(root / "f.txt", MainBytes);
        for (const auto& stream : FileStreams())
            testsupport::WriteBytes(testsupport::StreamPath(root / "f.txt", stream.name), stream.bytes);
        fs::create_directory(root / "d");
        testsupport::WriteBytes(testsupport::StreamPath(root / "d", FolderStream().name), FolderStream().bytes);
        testsupport::WriteBytes(root / "g.txt", MainBytes);
        testsupport::WriteBytes(root / "many-large.txt", MainBytes);
        for (const auto& stream : ManyLargeStreams())
            testsupport::WriteBytes(testsupport::StreamPath(root / "many-large.txt", stream.name), stream.bytes);
        testsupport::WriteBytes(root / "three-large.txt", MainBytes);
        for (const auto& stream : ThreeLargeStreams())
            testsupport::WriteBytes(testsupport::StreamPath(root / "three-large.txt", stream.name), stream.bytes);
        testsupport::WriteBytes(root / "many-names.txt", MainBytes);
        for (int i = 0; i < ManyNamesCount; ++i)
            testsupport::WriteBytes(testsupport::StreamPath(root / "many-names.txt", ManyNamesStream(i)), "v");
        WritePlaceholder(root / "cloud");
        fs::create_symlink("nowhere", root / "dangling");
    }

    // Streams first: once a reparse point, the folder cannot be reached.
    static void WritePlaceholder(const fs::path& folder)
    {
        fs::create_directory(folder);
        for (const auto& stream : PlaceholderStreams())
            testsupport::WriteBytes(testsupport::StreamPath(folder, stream.name), stream.bytes);
        // A cloud-storage placeholder's tag, data length 0, reserved.
        const unsigned char reparse[8] = {0x1A, 0x70, 0x00, 0x90, 0, 0, 0, 0};
        if (::setxattr(folder.c_str(), "system.ntfs_reparse_data", reparse, sizeof reparse, 0) < 0)
            throw std::runtime_error("cannot make " + folder.string() + " a reparse point");
    }

    static std::map<Mount, std::unique_ptr<faults::ScratchMount>> mounts_;
    static std::string failure_;
};

std::map<Mount, std::unique_ptr<faults::ScratchMount>> Volumes::mounts_;
std::string Volumes::failure_;

// Runs during static initialisation, so the environment is known before the tests start. gtest
// owns and deletes the object.
[[maybe_unused]] const auto* const registered = ::testing::AddGlobalTestEnvironment(new Volumes);

} // namespace

// Unlike the function-local lists below, this is set during static initialisation, so a static
// initialiser in another file must not read it.
const std::string MainBytes = "main";

// Written out of the volume's order, so a listing in writing order would show. The sizes 65535,
// 65536 and 100000 lie below, at and above LargestAttributeStream. "ends in NUL" gives its length
// of 3 because the constructor would otherwise stop at the NUL.
const std::vector<StreamBytes>& FileStreams()
{
    static const std::vector<StreamBytes> streams{
        {"Zone.Identifier", "[ZoneTransfer]\r\nZoneId=3\r\n"},
        {"small", Pattern(100, 1)},
        {"edge", Pattern(65535, 2)},
        {"exactly 64 KiB", Pattern(65536, 3)},
        {"\xE7\xA9\xBA", "empty"}, // 空
        {"empty", ""},
        {"DosStream.x", "abc"},
        {"ends in NUL", std::string("ab\0", 3)},
        {"big", Pattern(100000, 4)},
    };
    return streams;
}

// Five streams exceed the limit, the smallest by one byte (65537). Three are named in the status
// and "2 more" counted.
const std::vector<StreamBytes>& ManyLargeStreams()
{
    static const std::vector<StreamBytes> streams{
        {"e large one", Pattern(70000, 5)},
        {"small", "fits"},
        {"a large one", Pattern(65537, 6)},
        {"d large one", Pattern(80000, 7)},
        {"c stream with a name longer than the status shows whole", Pattern(70000, 8)},
        {"b large one", Pattern(70000, 9)},
    };
    return streams;
}

// A name over 40 UTF-16 units is shown as 39 units and an ellipsis. In the second name that cut
// would land between the two units of U+1F600, so 38 are kept.
const std::vector<StreamBytes>& ThreeLargeStreams()
{
    static const std::vector<StreamBytes> streams{
        {"a name of exactly forty characters whole", Pattern(70000, 10)},
        // 38 characters, then U+1F600 (two UTF-16 units), then more.
        {"b name whose cut would fall inside it.\xF0\x9F\x98\x80 here", Pattern(70000, 11)},
        {"c large one", Pattern(70000, 12)},
    };
    return streams;
}

std::string ManyNamesStream(int index)
{
    // Starting at 1000 keeps the number four digits wide, so the names sort by index.
    std::string name = "stream " + std::to_string(1000 + index) + " ";
    // With "user." in front a name takes 255 bytes, the longest Linux allows, and 256 with its
    // NUL. 260 of them make 66560 bytes, over the 65536 that can be listed.
    name.resize(250, 'x');
    return name;
}

const std::vector<StreamBytes>& PlaceholderStreams()
{
    static const std::vector<StreamBytes> streams{{"big", Pattern(100000, 13)}, {"small", "0123456789"}};
    return streams;
}

const StreamBytes& FolderStream()
{
    static const StreamBytes stream{"ADS on Folder", "the folder's own stream"};
    return stream;
}

// A new Mount value needs an entry here, or it is never mounted and prints as nothing. The names
// become parts of test names, so they keep to letters, digits and underscores.
const std::vector<MountKind>& MountKinds()
{
    static const std::vector<MountKind> kinds{
        {Mount::Windows, "windows", {"ntfs-3g", "streams_interface=windows"}},
        {Mount::Defaults, "defaults", {"ntfs-3g", ""}},
        {Mount::Xattr, "xattr", {"ntfs-3g", "streams_interface=xattr"}},
        {Mount::LowNtfs, "lowntfs", {"lowntfs-3g", ""}},
        {Mount::None, "none", {"ntfs-3g", "streams_interface=none"}},
    };
    return kinds;
}

// Any item but "d" is looked up among the streams of f.txt. An unknown name gives a text that
// matches no stream, so a comparison fails instead of passing on empty bytes.
const std::string& WrittenBytes(const std::string& item, const std::string& name)
{
    static const std::string none = "(not written)";
    if (item == "d")
        return name == FolderStream().name ? FolderStream().bytes : none;
    for (const auto& stream : FileStreams())
        if (stream.name == name)
            return stream.bytes;
    return none;
}

void PrintTo(Mount mount, std::ostream* out)
{
    for (const auto& kind : MountKinds())
        if (kind.mount == mount)
            *out << kind.name;
}

// Gives "windows_find_stream" for {Windows, false} and "windows_backup_walk" for {Windows, true}.
std::string MountAndStrategyName(const ::testing::TestParamInfo<std::tuple<Mount, bool>>& info)
{
    std::ostringstream name;
    PrintTo(std::get<0>(info.param), &name);
    return name.str() + (std::get<1>(info.param) ? "_backup_walk" : "_find_stream");
}

bool GivesAttributes(Mount mount)
{
    return mount == Mount::Defaults || mount == Mount::Xattr || mount == Mount::LowNtfs;
}

// The pointer is borrowed and null for a kind that was not mounted; the tests' Root helpers
// dereference it unchecked, so REQUIRE_NTFS_MOUNTS has to come first.
const faults::ScratchMount* MountOf(Mount mount)
{
    const auto found = Volumes::mounts_.find(mount);
    return found == Volumes::mounts_.end() ? nullptr : found->second.get();
}

// Also empty before SetUp has run, so it tells of success only from then on.
const std::string& MountFailure() { return Volumes::failure_; }

} // namespace ntfstest
