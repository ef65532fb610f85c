// Destinations that cannot take the copy: a full file system, a read-only
// one, a file another process holds open without sharing. Each ends in a
// clear report with the system's text, never with "&Ok"; the source and
// whatever was already at the destination stay as they were.
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/faults/copy_run.h"
#include "tests/faults/fault_support.h"
#include "tests/faults/process_usage.h"
#include "tests/faults/scratch_mount.h"
#include "tests/support/held_open.h"
#include "tests/support/test_volume.h"

namespace fs = std::filesystem;

namespace {

using faults::CopyRun;
using faults::ScratchMount;
using faults::U16;

// Must exceed what the small mount of the disk-full test can hold, or that copy would finish.
constexpr std::size_t StreamBytes = 1000000;

// Gives each test a fresh carrier file whose named stream is the copy's source, and the checks
// shared by failed copies: the outcome shown and the source left intact.
class Destination : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_NTFS();
        faults::WarmUpWindows();
        dir = std::make_unique<testsupport::ScratchDir>(testsupport::NtfsTestParent());
        carrier = dir->path() / "carrier.txt";
        testsupport::WriteBytes(carrier, "main");
        testsupport::WriteBytes(dir->path() / "carrier.txt:binary", bytes);
        source = U16(carrier) + u":binary:$DATA";
        // Counted last, after the warm-up copy has opened what stays open for good, so that a
        // higher count later points to something the copy left open.
        descriptors = faults::OpenDescriptors();
    }

    void ExpectSourceKept() const
    {
        EXPECT_EQ(faults::ListedSize(carrier, u":binary:$DATA", true), static_cast<std::int64_t>(StreamBytes));
        EXPECT_EQ(testsupport::ReadBytes(dir->path() / "carrier.txt:binary"), bytes);
    }

    // Compares the whole report text, so anything added to it fails too. `timedOut` is checked on
    // its own because a run that gives up is closed by the same close box as one that failed.
    static void ExpectFailed(const CopyRun& run, const std::string& report)
    {
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.report, report);
        EXPECT_EQ(run.buttonAtClose, "&Close");
        EXPECT_EQ(run.modalResult, 2);
    }

    // Builds the expected text: the verb "Cannot create" with the file /m/new.bin gives `Cannot
    // create file "/m/new.bin". ` followed by the system's text for the code.
    static std::string Report(const char* verb, const fs::path& file, DWORD code)
    {
        return std::string(verb) + " file \"" + file.string() + "\". " + faults::SystemText(code);
    }

    const std::string bytes = faults::Pattern(StreamBytes);
    std::unique_ptr<testsupport::ScratchDir> dir;
    fs::path carrier;
    std::u16string source;
    std::size_t descriptors = 0;
};

TEST_F(Destination, FullFileSystemEndsTheCopyWithDiskFull)
{
    ScratchMount small(ScratchMount::Kind::Tmpfs, testsupport::PlainTestParent(), 64);
    REQUIRE_MOUNT(small);
    const fs::path saved = small.root() / "saved.bin";

    const CopyRun run = faults::RunCopy(source, U16(saved), StreamBytes);

    // Read before the report is checked, because the expected note is built from the number of
    // bytes that reached the file.
    const std::string written = testsupport::ReadBytes(saved);
    ExpectFailed(run, Report("Cannot write", saved, ERROR_DISK_FULL) +
                          faults::PartialFileNote(static_cast<std::int64_t>(written.size()), StreamBytes, saved));
    EXPECT_LT(run.barAtClose, 100);
    EXPECT_LT(written.size(), StreamBytes);
    EXPECT_EQ(written, bytes.substr(0, written.size())) << "what was written is the stream's beginning";
    EXPECT_EQ(faults::OpenDescriptors(), descriptors);
    ExpectSourceKept();
}

TEST_F(Destination, ReadOnlyFileSystemRefusesNewAndExistingFiles)
{
    ScratchMount readOnly(ScratchMount::Kind::ReadOnlyTmpfs, testsupport::PlainTestParent(), 64);
    REQUIRE_MOUNT(readOnly);
    for (const char* name : {"new.bin", "existing"}) {
        const fs::path saved = readOnly.root() / name;
        // Taken before the copy, so one check serves both rounds: a name that was absent must
        // still be absent, and one that was there must remain with its old content.
        const bool existed = fs::exists(saved);

        const CopyRun run = faults::RunCopy(source, U16(saved), StreamBytes);

        ExpectFailed(run, Report("Cannot create", saved, ERROR_WRITE_PROTECT));
        EXPECT_EQ(run.barAtClose, 0);
        EXPECT_EQ(fs::exists(saved), existed) << name;
        if (existed) {
            EXPECT_EQ(testsupport::ReadBytes(saved), "kept as it was");
        }
    }
    EXPECT_EQ(faults::OpenDescriptors(), descriptors);
    ExpectSourceKept();
}

TEST_F(Destination, FileHeldOpenWithoutSharingByAnotherProcessIsNotTouched)
{
    const fs::path saved = dir->path() / "held.bin";
    testsupport::WriteBytes(saved, "the other process's data");
    // Share mode 0 admits no second open, so the copy's own attempt to create the file meets a
    // sharing violation.
    testsupport::HeldOpen other(U16(saved), GENERIC_READ | GENERIC_WRITE, 0);
    ASSERT_EQ(other.error(), ERROR_SUCCESS);
    // A new baseline, taken while the file is held: the helper may keep descriptors of its own
    // open in this process, which the count from SetUp would not include.
    const std::size_t withHelper = faults::OpenDescriptors();

    const CopyRun run = faults::RunCopy(source, U16(saved), StreamBytes);

    ExpectFailed(run, Report("Cannot create", saved, ERROR_SHARING_VIOLATION));
    EXPECT_EQ(run.barAtClose, 0);
    EXPECT_EQ(testsupport::ReadBytes(saved), "the other process's data") << "not truncated";
    EXPECT_EQ(faults::OpenDescriptors(), withHelper);
    ExpectSourceKept();
}

} // namespace
