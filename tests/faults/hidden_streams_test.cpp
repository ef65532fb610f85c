// NTFS volumes mounted in ways that hide named streams: the window lists
// what can be listed (the main stream) and says after "ok!" that the mount
// hides the streams and how to mount it. Volumes that show streams, and
// other file systems, keep a bare "ok!". (Mounts that give streams as
// attributes: tests/ntfs.)
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>


#include "app/adsf.h"
#include "platform/hidden_streams_testseam.h"
#include "tests/faults/scratch_mount.h"
#include "platform/forms/test_driver.h"
#include "tests/support/forms_support.h"
#include "tests/support/stream_binding.h"
#include "tests/support/mount_points.h"
#include "tests/support/test_volume.h"

namespace fs = std::filesystem;
using Texts = std::vector<std::u16string>;

namespace {

const std::u16string HiddenStatus =
    u"ok! \u2013 named streams are hidden by this mount; mount it with ntfs-3g -o streams_interface=windows";

Texts Rows(const app::TADSForm& form)
{
    return forms::testdriver::Rows(testsupport::Get<forms::TListBox>(form, u"ADSLBox"));
}

std::u16string Status(const app::TADSForm& form)
{
    return forms::testdriver::StatusText(testsupport::Get<forms::TStatusBar>(form, u"StsBar"));
}

// Drops `item` under both strategies; the rows and status of each.
struct Shown {
    Texts rows;
    std::u16string status;
    bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& shown, std::ostream* out)
{
    *out << shown.rows.size() << " rows, status \"" << platform::ToUtf8(shown.status) << "\"";
}

std::vector<Shown> DropUnderBothStrategies(const std::u16string& item)
{
    std::vector<Shown> shown;
    app::TADSForm form;
    for (bool findStreamFunctions : {true, false}) {
        testsupport::Get<forms::TCheckBox>(form, u"UseAPICBox").SetChecked(findStreamFunctions);
        EXPECT_TRUE(forms::testdriver::Drop(form, {item}));
        shown.push_back({Rows(form), Status(form)});
    }
    return shown;
}

struct MountCase {
    const char* name;
    faults::NtfsMountOptions how;
};

void PrintTo(const MountCase& c, std::ostream* out) { *out << c.name; }

class HidingMountTest : public ::testing::TestWithParam<MountCase> {
protected:
    void SetUp() override { REQUIRE_MOUNT(volume_); }

    testsupport::StreamFunctionsBound bound_;
    faults::ScratchMount volume_{GetParam().how, testsupport::PlainTestParent()};
};

TEST_P(HidingMountTest, ListsTheMainStreamAndSaysTheMountHidesTheStreams)
{
    const fs::path file = volume_.root() / "f.txt";
    testsupport::WriteBytes(file, "main");
    // Refused where the mount shows no streams.
    ::setxattr(file.c_str(), "user.s", "stream", 6, 0);
    const Shown expected{{u"name=<::$DATA>, size=4"}, HiddenStatus};
    EXPECT_EQ(DropUnderBothStrategies(testsupport::U16(file)), (std::vector<Shown>{expected, expected}));
}

TEST_P(HidingMountTest, AFolderWithoutRowsStillTellsOfTheMount)
{
    fs::create_directory(volume_.root() / "folder");
    const Shown expected{{}, HiddenStatus};
    EXPECT_EQ(DropUnderBothStrategies(testsupport::U16(volume_.root() / "folder")),
              (std::vector<Shown>{expected, expected}));
}

// A placeholder the driver cannot follow ("unsupported reparse tag 0x…")
// answers for itself: the note still comes.
TEST_P(HidingMountTest, AnUnfollowablePlaceholderStillTellsOfTheMount)
{
    const fs::path folder = volume_.root() / "cloud";
    fs::create_directory(folder);
    // A cloud-storage placeholder's tag, data length 0, reserved.
    const unsigned char reparse[8] = {0x1A, 0x70, 0x00, 0x90, 0, 0, 0, 0};
    ASSERT_EQ(::setxattr(folder.c_str(), "system.ntfs_reparse_data", reparse, sizeof reparse, 0), 0);
    volume_.Remount();
    char text[128] = {};
    if (::readlink(folder.c_str(), text, sizeof text - 1) < 0
        || std::string(text).rfind("unsupported reparse tag 0x", 0) != 0)
        GTEST_SKIP() << "this driver shows the placeholder otherwise: \"" << text << "\"";
    const Shown expected{{}, HiddenStatus};
    EXPECT_EQ(DropUnderBothStrategies(testsupport::U16(folder)), (std::vector<Shown>{expected, expected}));
}

INSTANTIATE_TEST_SUITE_P(
    Mounts, HidingMountTest,
    ::testing::Values(MountCase{"ntfs3g_none", {"ntfs-3g", "streams_interface=none"}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

class ShowingVolumeTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        platform::testseam::ReportFileSystemType(0);
        platform::testseam::ReadMountTableFrom("");
    }
    testsupport::StreamFunctionsBound bound_;
};

TEST_F(ShowingVolumeTest, AVolumeThatShowsStreamsKeepsABareOk)
{
    REQUIRE_NTFS();
    testsupport::ScratchDir dir(testsupport::NtfsTestParent());
    testsupport::WriteBytes(dir.path() / "f.txt", "main");
    testsupport::WriteBytes(dir.path() / "f.txt:s", "s");
    const Shown expected{{u"name=<::$DATA>, size=4", u"name=<:s:$DATA>, size=1"}, u"ok!"};
    EXPECT_EQ(DropUnderBothStrategies(dir.u16("f.txt")), (std::vector<Shown>{expected, expected}));
}

TEST_F(ShowingVolumeTest, AnotherFileSystemKeepsABareOk)
{
    REQUIRE_PLAIN_FS();
    testsupport::ScratchDir dir(testsupport::PlainTestParent());
    testsupport::WriteBytes(dir.path() / "f.txt", "main");
    const Shown expected{{u"name=<::$DATA>, size=4"}, u"ok!"};
    EXPECT_EQ(DropUnderBothStrategies(dir.u16("f.txt")), (std::vector<Shown>{expected, expected}));
}

// The kernel's ntfs3 driver cannot be loaded here: what it answers (its
// file-system type; no "ntfs.streams.list") comes through the seam.
TEST_F(ShowingVolumeTest, TheKernelsNtfsDriversAreKnownByTheirFileSystemType)
{
    REQUIRE_PLAIN_FS();
    testsupport::ScratchDir dir(testsupport::PlainTestParent());
    testsupport::WriteBytes(dir.path() / "f.txt", "main");
    for (const long type : {0x7366746eL /* ntfs3 */, 0x5346544eL /* the older ntfs */}) {
        platform::testseam::ReportFileSystemType(type);
        const Shown expected{{u"name=<::$DATA>, size=4"}, HiddenStatus};
        EXPECT_EQ(DropUnderBothStrategies(dir.u16("f.txt")), (std::vector<Shown>{expected, expected})) << type;
    }
    platform::testseam::ReportFileSystemType(0xEF53); // ext4
    const Shown plain{{u"name=<::$DATA>, size=4"}, u"ok!"};
    EXPECT_EQ(DropUnderBothStrategies(dir.u16("f.txt")), (std::vector<Shown>{plain, plain}));
}

// An ntfs-3g volume that gives streams as attributes answers as ntfs3
// does: it answers "system.ntfs_attrib", and its "user.*" can hold an
// extended attribute that is no stream, as a browser's
// "user.xdg.origin.url". Its f.txt holds "main" and that attribute.
class KernelNtfsAnswersTest : public ShowingVolumeTest {
protected:
    void SetUp() override
    {
        REQUIRE_MOUNT(volume_);
        testsupport::WriteBytes(file_, "main");
        const std::string url = "https://example.org/f.txt";
        ASSERT_EQ(::setxattr(file_.c_str(), "user.xdg.origin.url", url.data(), url.size(), 0), 0);
    }
    std::vector<Shown> Dropped() { return DropUnderBothStrategies(testsupport::U16(file_)); }

    faults::ScratchMount volume_{{"ntfs-3g", ""}, testsupport::PlainTestParent()};
    const fs::path file_ = volume_.root() / "f.txt";
    const Shown listed_{{u"name=<::$DATA>, size=4", u"name=<:xdg.origin.url:$DATA>, size=25"}, u"ok!"};
    const Shown hidden_{{u"name=<::$DATA>, size=4"}, HiddenStatus};
};

// ntfs3 keeps "user.*" as NTFS extended attributes: the file-system type
// is asked first, so no attribute becomes a row. The seam reports ntfs3's
// type for the volume.
TEST_F(KernelNtfsAnswersTest, AKernelNtfsVolumeShowsNoExtendedAttributeAsAStream)
{
    EXPECT_EQ(Dropped(), (std::vector<Shown>{listed_, listed_}));
    for (const long type : {0x7366746eL /* ntfs3 */, 0x5346544eL /* ntfs */}) {
        platform::testseam::ReportFileSystemType(type);
        EXPECT_EQ(Dropped(), (std::vector<Shown>{hidden_, hidden_})) << type;
    }
}

// A kernel whose mount table names NTFS "ntfs" (the older driver, or ntfs3
// built to stand in for it) is known by that name as ntfs3 is. No kernel
// here names a mount so: a table of the test's own names the volume's
// device with each type in turn.
TEST_F(KernelNtfsAnswersTest, AMountTableNamingNtfsGetsTheNoteAndNoAttributeAsAStream)
{
    struct stat st {};
    ASSERT_EQ(::stat(file_.c_str(), &st), 0);
    testsupport::ScratchDir tables(testsupport::PlainTestParent());
    const auto tableNaming = [&](const std::string& type) {
        const fs::path table = tables.path() / (type + ".mountinfo");
        testsupport::WriteBytes(table, "25 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n36 25 "
                                           + std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev))
                                           + " / " + testsupport::EncodeMountInfoPath(volume_.root().string()) + " rw,relatime - " + type
                                           + " /dev/sdb1 rw,uid=0,gid=0\n");
        return table.string();
    };
    for (const std::string type : {"ntfs", "ntfs3"}) {
        platform::testseam::ReadMountTableFrom(tableNaming(type));
        EXPECT_EQ(Dropped(), (std::vector<Shown>{hidden_, hidden_})) << type;
    }
    platform::testseam::ReadMountTableFrom(tableNaming("fuseblk"));
    EXPECT_EQ(Dropped(), (std::vector<Shown>{listed_, listed_}));
}

} // namespace
