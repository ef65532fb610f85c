// The kernel's other file systems in the test machine: NFS (versions 3 and
// 4.2) lists the main stream under both strategies and takes saved
// streams; ntfs3 lists the main stream with the note that the mount hides
// the named ones, and never an extended attribute as a stream; share modes
// still hold between processes on a local file system.
#include <filesystem>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "app/adsf.h"
#include "platform/forms/test_driver.h"
#include "platform/wide.h"
#include "tests/faults/copy_run.h"
#include "tests/faults/fault_support.h"
#include "tests/kernel/kernel_mounts.h"
#include "tests/support/forms_support.h"
#include "tests/support/held_open.h"
#include "tests/support/stream_binding.h"
#include "tests/support/test_volume.h"

namespace fs = std::filesystem;

namespace {

namespace td = forms::testdriver;
using faults::Listed;

// Compared whole with the status bar's text, so a change of one word in the program's note fails
// the window test below.
const std::u16string HiddenStatus =
    u"ok! \u2013 named streams are hidden by this mount; mount it with ntfs-3g -o streams_interface=windows";

// Ends up in test names, where GoogleTest takes letters, digits and underscores but no spaces or
// hyphens.
std::string StrategyName(bool backupWalk) { return backupWalk ? "backup_walk" : "find_stream"; }

// The parameter pairs a mount's variable with a strategy: false for the find-stream functions,
// true for the backup walk.
class NfsMount : public ::testing::TestWithParam<std::tuple<const char*, bool>> {
protected:
    // The macro returns from SetUp on a skip or a failure, and GoogleTest then leaves the test
    // body out, so the bodies can rely on a root that is not empty.
    void SetUp() override { REQUIRE_KERNEL_MOUNT(Mount()); }
    const char* Mount() const { return std::get<0>(GetParam()); }
    bool BackupWalk() const { return std::get<1>(GetParam()); }
};

TEST_P(NfsMount, ListsTheMainStream)
{
    testsupport::ScratchDir dir(kerneltest::MountRoot(Mount()));
    testsupport::WriteBytes(dir.path("f.txt"), "main stream");
    testsupport::StreamFunctionsBound bound;
    const auto listing = faults::ListAll(dir.u16("f.txt"), BackupWalk());
    // "main stream" is 11 bytes. The whole list is compared, so an extra row fails as surely as a
    // wrong size.
    EXPECT_EQ(listing.streams, (std::vector<Listed>{{u"::$DATA", 11}}));
    // End of file as the last error means the listing ran to its end; another code would mean it
    // stopped early.
    EXPECT_EQ(listing.lastError, static_cast<DWORD>(ERROR_HANDLE_EOF));
}

TEST_P(NfsMount, TakesAStreamSavedOntoIt)
{
    // The source lies in a plain local folder, so NFS takes part in the writing side of the copy
    // alone.
    testsupport::ScratchDir local(testsupport::PlainTestParent());
    testsupport::ScratchDir dir(kerneltest::MountRoot(Mount()));
    const std::string bytes = faults::Pattern(200000);
    testsupport::WriteBytes(local.path("source.bin"), bytes);

    const faults::CopyRun run = faults::RunCopy(local.u16("source.bin"), dir.u16("saved.bin"),
                                                static_cast<std::int64_t>(bytes.size()));

    EXPECT_TRUE(run.report.empty()) << run.report;
    EXPECT_EQ(run.buttonAtClose, "&Ok");
    EXPECT_EQ(run.barAtClose, 100);
    // Reading the file back catches a copy that reported success but lost or changed bytes.
    EXPECT_EQ(testsupport::ReadBytes(dir.path("saved.bin")), bytes);
}

// Two versions times two strategies give four runs, with names such as nfs3_find_stream and
// nfs42_backup_walk.
INSTANTIATE_TEST_SUITE_P(Versions, NfsMount,
                         ::testing::Combine(::testing::Values(kerneltest::Nfs3, kerneltest::Nfs42),
                                            ::testing::Bool()),
                         [](const auto& test) {
                             return kerneltest::ShortName(std::get<0>(test.param)) + "_"
                                 + StrategyName(std::get<1>(test.param));
                         });

// f.txt on the ntfs3 volume holds "main", the named stream Zone.Identifier
// and the extended attribute user.xdg.origin.url (tests/kernel/guest-mounts.sh).
class Ntfs3Mount : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { REQUIRE_KERNEL_MOUNT(kerneltest::Ntfs3); }
    // Call it only after SetUp has passed: with an empty root the path would shrink to a relative
    // "f.txt" in the current directory.
    std::u16string File() const { return testsupport::U16(kerneltest::MountRoot(kerneltest::Ntfs3) / "f.txt"); }
};

TEST_P(Ntfs3Mount, ListsTheMainStreamAndNoExtendedAttribute)
{
    testsupport::StreamFunctionsBound bound;
    const auto listing = faults::ListAll(File(), GetParam());
    // The 4 is the length of "main". An attribute taken for a stream would add a second row and
    // fail the comparison.
    EXPECT_EQ(listing.streams, (std::vector<Listed>{{u"::$DATA", 4}}));
    EXPECT_EQ(listing.lastError, static_cast<DWORD>(ERROR_HANDLE_EOF));
}

TEST_P(Ntfs3Mount, WindowGivesTheHiddenStreamsNote)
{
    testsupport::StreamFunctionsBound bound;
    app::TADSForm form;
    // The checked box selects the find-stream functions, hence the negation: true, the backup
    // walk, clears it. It is set before the drop because the drop does the listing.
    testsupport::SetChecked(testsupport::Get<forms::TCheckBox>(form, u"UseAPICBox"), !GetParam());
    ASSERT_TRUE(td::Drop(form, {File()}));
    EXPECT_EQ(form.StreamNames(), std::vector<std::u16string>{u"::$DATA"});
    EXPECT_EQ(td::StatusText(testsupport::Get<forms::TStatusBar>(form, u"StsBar")), HiddenStatus);
}

INSTANTIATE_TEST_SUITE_P(Strategies, Ntfs3Mount, ::testing::Bool(),
                         [](const auto& test) { return StrategyName(test.param); });

// Another process holding a local file with no sharing still keeps this
// one out, for reading and for writing.
TEST(LocalShareModes, StillHoldBetweenProcesses)
{
    REQUIRE_KERNEL_MOUNT(kerneltest::Local);
    testsupport::ScratchDir dir(kerneltest::MountRoot(kerneltest::Local));
    testsupport::WriteBytes(dir.path("f.txt"), "main");
    testsupport::HeldOpen held(dir.u16("f.txt"), GENERIC_READ, 0);
    // Without this check a failed hold would leave the file free, and the refusals expected below
    // would be tested against nothing.
    ASSERT_EQ(held.error(), 0u);
    // The braces give both constants the type DWORD, since the list needs a single type to be
    // deduced.
    for (const DWORD access : {DWORD{GENERIC_READ}, DWORD{GENERIC_WRITE}}) {
        SCOPED_TRACE(access);
        // Cleared so that the code read below comes from this open and not from an earlier call.
        SetLastError(0);
        // This open offers to share both reading and writing, so the refusal stems from the
        // holder's share mode of 0.
        EXPECT_EQ(CreateFileW(platform::Wide(dir.u16("f.txt")), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr),
                  INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    }
    held.Release();
    // Opened with no sharing this time, which succeeds only if the other process's handle is
    // really gone.
    HANDLE file = CreateFileW(platform::Wide(dir.u16("f.txt")), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << "free again once the other process let go";
    CloseHandle(file);
}

} // namespace
