// One NTFS volume written with Windows-style streams, then mounted the
// ways desktops and users mount NTFS: ntfs-3g's defaults, its
// streams_interface=xattr and =none, lowntfs-3g, and =windows. Each mount
// is a copy of the one image, made once for the whole test program and
// taken down at its end.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "tests/faults/scratch_mount.h"

namespace ntfstest {

struct StreamBytes {
    std::string name; // UTF-8
    std::string bytes;
};

// The streams written to f.txt, in the order they were written.
const std::vector<StreamBytes>& FileStreams();
// The streams of many-large.txt: more over 64 KiB than a status names.
const std::vector<StreamBytes>& ManyLargeStreams();
// The streams of three-large.txt: exactly as many over 64 KiB as a status
// names, one name of exactly the length it shows whole and one whose cut
// would fall inside a character beyond the BMP.
const std::vector<StreamBytes>& ThreeLargeStreams();
// many-names.txt holds this many streams with names so long that their
// list is over the 64 KiB Linux reads in one piece ("user.<name>" each).
constexpr int ManyNamesCount = 260;
std::string ManyNamesStream(int index);
// cloud: a folder turned into a reparse point ntfs-3g cannot follow (a
// cloud-storage placeholder), holding these streams; dangling: a link to
// nothing.
const std::vector<StreamBytes>& PlaceholderStreams();
// The one stream of the folder d.
const StreamBytes& FolderStream();
// The bytes written to stream `name` of `item` ("f.txt" or "d"), or a text
// no stream holds.
const std::string& WrittenBytes(const std::string& item, const std::string& name);
// The main stream of f.txt and of g.txt (which has no named streams).
extern const std::string MainBytes;
// The largest stream a mount that gives streams as attributes carries.
constexpr std::size_t LargestAttributeStream = 65536;

enum class Mount { Windows, Defaults, Xattr, LowNtfs, None };

struct MountKind {
    Mount mount;
    const char* name;
    faults::NtfsMountOptions how;
};
const std::vector<MountKind>& MountKinds();
void PrintTo(Mount mount, std::ostream* out);

// Every kind of mount, each under both strategies (true: the backup walk),
// and the name of such a case.
inline auto EveryMountAndStrategy()
{
    return ::testing::Combine(
        ::testing::Values(Mount::Windows, Mount::Defaults, Mount::Xattr, Mount::LowNtfs, Mount::None),
        ::testing::Bool());
}
std::string MountAndStrategyName(const ::testing::TestParamInfo<std::tuple<Mount, bool>>& info);

// Whether the mount gives the streams as user.* attributes.
bool GivesAttributes(Mount mount);

// The mounted volume of each kind (null before the program's set-up), and
// why the volumes could not be made (empty when they were).
const faults::ScratchMount* MountOf(Mount mount);
const std::string& MountFailure();

} // namespace ntfstest

// Skips the test when the volumes could not be made; fails under CI=true.
#define REQUIRE_NTFS_MOUNTS()                                                  \
    do {                                                                       \
        if (!ntfstest::MountFailure().empty()) {                               \
            const char* velmoraCi = std::getenv("CI");                         \
            if (velmoraCi && std::string(velmoraCi) == "true")                 \
                FAIL() << "cannot mount: " << ntfstest::MountFailure();        \
            GTEST_SKIP() << "cannot mount: " << ntfstest::MountFailure();      \
        }                                                                      \
    } while (0)
