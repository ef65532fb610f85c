// Two programs at the same item: another process (the share helper) holds
// the open that a second Velmora would hold while exporting or listing,
// and this one exports or lists. The results are those Windows gives:
// share modes count per stream, an export shares nothing, the backup walk
// shares reading, and the find-stream functions read no data at all.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/faults/copy_run.h"
#include "tests/faults/fault_support.h"
#include "tests/faults/process_usage.h"
#include "tests/support/held_open.h"
#include "tests/support/test_volume.h"

namespace fs = std::filesystem;

namespace {

using faults::Listed;

// What the other process holds open, as Velmora's own opens do it.
enum class Held {
    StreamForExport,      // the stream, read access, no sharing
    FileForBackupWalk,    // the file, read access, read shared, backup semantics
    FileWithoutSharing,   // the file, read access, no sharing
    DestinationOfExport,  // the target file, read and write, no sharing
};

// What this process does meanwhile.
enum class Action { Export, ListWithBackupWalk, ListWithFindStream };

struct ShareCase {
    Held held;
    Action action;
    DWORD expected; // 0, or the error that stops the action
};

void PrintTo(const ShareCase& c, std::ostream* out)
{
    const char* held[] = {"stream held by an export", "file held by a backup walk", "file held without sharing",
                          "target held by an export"};
    const char* action[] = {"export", "backup walk", "find-stream listing"};
    *out << held[static_cast<int>(c.held)] << ", then " << action[static_cast<int>(c.action)];
}

class TwoPrograms : public ::testing::TestWithParam<ShareCase> {
protected:
    void SetUp() override
    {
        REQUIRE_NTFS();
        faults::WarmUpWindows();
        dir = std::make_unique<testsupport::ScratchDir>(testsupport::NtfsTestParent());
        testsupport::WriteBytes(dir->path() / "f.txt", "main");
        testsupport::WriteBytes(dir->path() / "f.txt:s", bytes);
        testsupport::WriteBytes(dir->path() / "saved.bin", "kept");
    }

    std::unique_ptr<testsupport::HeldOpen> Hold(Held held) const
    {
        switch (held) {
        case Held::StreamForExport:
            return std::make_unique<testsupport::HeldOpen>(dir->u16("f.txt:s:$DATA"), GENERIC_READ, 0);
        case Held::FileForBackupWalk:
            return std::make_unique<testsupport::HeldOpen>(dir->u16("f.txt"), GENERIC_READ, FILE_SHARE_READ,
                                                           FILE_FLAG_BACKUP_SEMANTICS);
        case Held::FileWithoutSharing:
            return std::make_unique<testsupport::HeldOpen>(dir->u16("f.txt"), GENERIC_READ, 0);
        case Held::DestinationOfExport:
            return std::make_unique<testsupport::HeldOpen>(dir->u16("saved.bin"), GENERIC_READ | GENERIC_WRITE, 0);
        }
        return nullptr;
    }

    const std::string bytes = faults::Pattern(50000);
    std::unique_ptr<testsupport::ScratchDir> dir;
};

TEST_P(TwoPrograms, MeetTheSharingWindowsGives)
{
    const auto& c = GetParam();
    const auto other = Hold(c.held);
    ASSERT_EQ(other->error(), ERROR_SUCCESS);
    const std::size_t descriptors = faults::OpenDescriptors();

    if (c.action == Action::Export) {
        const faults::CopyRun run = faults::RunCopy(dir->u16("f.txt:s:$DATA"), dir->u16("saved.bin"), 50000);
        if (c.expected == ERROR_SUCCESS) {
            EXPECT_EQ(run.buttonAtClose, "&Ok");
            EXPECT_EQ(testsupport::ReadBytes(dir->path() / "saved.bin"), bytes);
        } else {
            const bool atSource = c.held != Held::DestinationOfExport;
            const fs::path file = dir->path() / (atSource ? "f.txt:s:$DATA" : "saved.bin");
            EXPECT_EQ(run.report, std::string(atSource ? "Cannot open" : "Cannot create") + " file \"" +
                                      file.string() + "\". " + faults::SystemText(c.expected));
            EXPECT_EQ(run.buttonAtClose, "&Close");
            EXPECT_EQ(testsupport::ReadBytes(dir->path() / "saved.bin"), "kept") << "the target is not touched";
        }
    } else {
        const auto listing = faults::ListAll(dir->u16("f.txt"), c.action == Action::ListWithBackupWalk);
        if (c.expected == ERROR_SUCCESS) {
            EXPECT_EQ(listing.streams, (std::vector<Listed>{{u"::$DATA", 4}, {u":s:$DATA", 50000}}));
            EXPECT_EQ(listing.lastError, static_cast<DWORD>(ERROR_HANDLE_EOF));
        } else {
            EXPECT_TRUE(listing.streams.empty());
            EXPECT_EQ(listing.lastError, c.expected);
        }
    }
    EXPECT_EQ(faults::OpenDescriptors(), descriptors);
    EXPECT_EQ(testsupport::ReadBytes(dir->path() / "f.txt:s"), bytes) << "the stream is intact";
}

INSTANTIATE_TEST_SUITE_P(
    Table, TwoPrograms,
    ::testing::Values(ShareCase{Held::StreamForExport, Action::Export, ERROR_SHARING_VIOLATION},
                      ShareCase{Held::StreamForExport, Action::ListWithFindStream, ERROR_SUCCESS},
                      ShareCase{Held::FileForBackupWalk, Action::Export, ERROR_SUCCESS},
                      ShareCase{Held::FileForBackupWalk, Action::ListWithBackupWalk, ERROR_SUCCESS},
                      ShareCase{Held::FileForBackupWalk, Action::ListWithFindStream, ERROR_SUCCESS},
                      ShareCase{Held::FileWithoutSharing, Action::Export, ERROR_SUCCESS},
                      ShareCase{Held::FileWithoutSharing, Action::ListWithBackupWalk, ERROR_SHARING_VIOLATION},
                      ShareCase{Held::FileWithoutSharing, Action::ListWithFindStream, ERROR_SUCCESS},
                      ShareCase{Held::DestinationOfExport, Action::Export, ERROR_SHARING_VIOLATION}));

} // namespace
