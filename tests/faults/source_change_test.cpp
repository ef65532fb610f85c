// A stream that changed between its listing and its saving: the copy moves
// the listed number of bytes when they are there, and otherwise ends in a
// clear report, never with "&Ok", leaving no handle open.
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/faults/copy_run.h"
#include "tests/faults/fault_support.h"
#include "tests/faults/process_usage.h"
#include "tests/support/test_volume.h"

namespace fs = std::filesystem;

namespace {

using faults::CopyRun;
using faults::Pattern;
using faults::U16;

// Size at listing time. The changes move the stream to either side of it: Shrunk cuts it to 5000
// bytes, Grown makes it 150000.
constexpr std::size_t ListedBytes = 100000;

enum class Change { Removed, Shrunk, Grown, CarrierRemoved };

struct ChangeCase {
    Change change;
    // Chooses only how the size is listed; the copy itself is not told which way was used.
    bool backupWalk;
};

void PrintTo(const ChangeCase& c, std::ostream* out)
{
    // Indexed by the value of Change, so the texts must stay in the order of its enumerators.
    const char* names[] = {"stream removed", "stream shrunk", "stream grown", "file removed"};
    *out << names[static_cast<int>(c.change)] << (c.backupWalk ? ", backup walk" : ", find-stream functions");
}

class SourceChanged : public ::testing::TestWithParam<ChangeCase> {
protected:
    void SetUp() override
    {
        REQUIRE_NTFS();
        faults::WarmUpWindows();
        dir = std::make_unique<testsupport::ScratchDir>(testsupport::NtfsTestParent());
        carrier = dir->path() / "carrier.txt";
        // On NTFS the part after the colon names a stream of carrier.txt, so ordinary file calls
        // on this path reach the stream and not the main data.
        stream = dir->path() / "carrier.txt:s";
        saved = dir->path() / "saved.bin";
        testsupport::WriteBytes(carrier, "main");
        testsupport::WriteBytes(stream, bytes);
    }

    // Must run between the listing and the copy: earlier, the listed size would already match the
    // changed stream and nothing would be tested.
    void Apply(Change change)
    {
        switch (change) {
        case Change::Removed: fs::remove(stream); break;
        case Change::Shrunk: fs::resize_file(stream, 5000); break;
        // The old bytes stay in front of the 50000 new ones, so a copy of the first 100000 can
        // still be compared with `bytes`.
        case Change::Grown: testsupport::WriteBytes(stream, bytes + Pattern(50000)); break;
        // Deleting the file takes its streams with it, which is why the test expects the same
        // report as for Removed.
        case Change::CarrierRemoved: fs::remove(carrier); break;
        }
    }

    const std::string bytes = Pattern(ListedBytes);
    std::unique_ptr<testsupport::ScratchDir> dir;
    fs::path carrier, stream, saved;
};

TEST_P(SourceChanged, CopiesTheListedBytesOrReportsWhyNot)
{
    const auto [change, backupWalk] = GetParam();
    const std::int64_t listed = faults::ListedSize(carrier, u":s:$DATA", backupWalk);
    ASSERT_EQ(listed, static_cast<std::int64_t>(ListedBytes));
    Apply(change);
    // Counted after the change and just before the copy, so a difference afterwards comes from the
    // copy alone.
    const std::size_t descriptors = faults::OpenDescriptors();

    // Passes the size from the listing, which by now is no longer the stream's real size.
    const CopyRun run = faults::RunCopy(U16(carrier) + u":s:$DATA", U16(saved), listed);

    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(faults::OpenDescriptors(), descriptors);
    const std::string source = carrier.string() + ":s:$DATA";
    switch (change) {
    case Change::Removed:
    case Change::CarrierRemoved:
        EXPECT_EQ(run.report, "Cannot open file \"" + source + "\". " + faults::SystemText(ERROR_FILE_NOT_FOUND));
        EXPECT_EQ(run.buttonAtClose, "&Close");
        EXPECT_EQ(run.modalResult, 2);
        EXPECT_FALSE(fs::exists(saved)) << "no destination when the source cannot be opened";
        break;
    case Change::Shrunk:
        // The read meets the end of the stream after 5000 of the 100000 listed bytes; the report
        // gives both numbers and the partial file stays.
        EXPECT_EQ(run.report, "Cannot read file \"" + source + "\". " + faults::SystemText(ERROR_HANDLE_EOF) +
                                  faults::PartialFileNote(5000, 100000, saved));
        EXPECT_EQ(run.buttonAtClose, "&Close");
        EXPECT_EQ(run.modalResult, 2);
        EXPECT_EQ(testsupport::ReadBytes(saved), bytes.substr(0, 5000)) << "only bytes the stream held";
        break;
    case Change::Grown:
        EXPECT_TRUE(run.report.empty()) << run.report;
        EXPECT_EQ(run.buttonAtClose, "&Ok");
        EXPECT_EQ(run.modalResult, 1);
        // The stream now holds 150000 bytes; the 50000 beyond the listed size must not be saved.
        EXPECT_EQ(testsupport::ReadBytes(saved), bytes) << "exactly the listed bytes";
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    BetweenListingAndSaving, SourceChanged,
    ::testing::Values(ChangeCase{Change::Removed, false}, ChangeCase{Change::Removed, true},
                      ChangeCase{Change::Shrunk, false}, ChangeCase{Change::Shrunk, true},
                      ChangeCase{Change::Grown, false}, ChangeCase{Change::CarrierRemoved, true}));

} // namespace
