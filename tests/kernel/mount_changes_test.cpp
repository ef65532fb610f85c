// A mount made or removed between two drops is seen at the next drop: a
// folder on the local file system shows its file with a bare "ok!", then,
// with a new ntfs3 volume mounted over it, the note of a mount that hides
// named streams, then, unmounted again, the local file once more.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/adsf.h"
#include "platform/forms/test_driver.h"
#include "tests/kernel/kernel_mounts.h"
#include "tests/support/forms_support.h"
#include "tests/support/stream_binding.h"
#include "tests/support/test_volume.h"

namespace {

namespace td = forms::testdriver;

const std::u16string HiddenStatus =
    u"ok! \u2013 named streams are hidden by this mount; mount it with ntfs-3g -o streams_interface=windows";

using Shown = std::pair<std::vector<std::u16string>, std::u16string>;

// Unmounts the folder when the test ends, however it ends.
struct MountedOver {
    std::filesystem::path folder;
    bool mounted = false;
    ~MountedOver()
    {
        if (mounted)
            ::umount2(folder.c_str(), MNT_DETACH);
    }
};

TEST(MountChanges, AreSeenAtTheNextDrop)
{
    REQUIRE_KERNEL_MOUNT(kerneltest::Local);
    REQUIRE_KERNEL_MOUNT(kerneltest::Ntfs3); // the machine has ntfs3 and mkntfs
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting needs root";
    testsupport::ScratchDir dir(kerneltest::MountRoot(kerneltest::Local));
    const std::filesystem::path folder = dir.path("folder");
    std::filesystem::create_directory(folder);
    testsupport::WriteBytes(folder / "f.txt", "local");
    const std::string image = dir.path("ntfs.img").string();
    ASSERT_EQ(std::system(("truncate -s 16M " + image + " && mkntfs -F -f -q " + image + " >/dev/null").c_str()), 0);

    testsupport::StreamFunctionsBound bound;
    app::TADSForm form;
    const auto drop = [&] {
        EXPECT_TRUE(td::Drop(form, {testsupport::U16(folder / "f.txt")}));
        return Shown{form.StreamNames(), td::StatusText(testsupport::Get<forms::TStatusBar>(form, u"StsBar"))};
    };
    const Shown local{{u"::$DATA"}, u"ok!"};
    EXPECT_EQ(drop(), local);

    MountedOver over{folder};
    ASSERT_EQ(std::system(("mount -t ntfs3 -o loop " + image + " " + folder.string()).c_str()), 0);
    over.mounted = true;
    testsupport::WriteBytes(folder / "f.txt", "on ntfs3");
    EXPECT_EQ(drop(), (Shown{{u"::$DATA"}, HiddenStatus}));

    ASSERT_EQ(::umount(folder.c_str()), 0);
    over.mounted = false;
    EXPECT_EQ(drop(), local);
    EXPECT_EQ(testsupport::ReadBytes(folder / "f.txt"), "local");
}

} // namespace
