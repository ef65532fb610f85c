// The whole road through the main window: a drop lists the stream, a
// double-click opens the save dialog, Save starts the copy. A fault on the
// way ends in the report with the system's text and a dialog that never
// shows "&Ok"; the window goes on and keeps no descriptor.
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "app/adsf.h"
#include "platform/forms/test_driver.h"
#include "streams/ADSUtils.h"
#include "tests/faults/copy_run.h"
#include "tests/faults/fault_support.h"
#include "tests/faults/process_usage.h"
#include "tests/faults/scratch_mount.h"
#include "tests/faults/window_user.h"
#include "tests/support/forms_support.h"
#include "tests/support/test_volume.h"
#include "tests/support/stream_binding.h"

namespace fs = std::filesystem;

namespace {

namespace td = forms::testdriver;
enum class Fault { None, SourceShrunk, DestinationFull };

void PrintTo(Fault f, std::ostream* out)
{
    // Indexed by the value of Fault, so the order must follow the enumerators.
    const char* names[] = {"no fault", "source shrunk", "destination full"};
    *out << names[static_cast<int>(f)];
}

class SaveThroughTheWindow : public ::testing::TestWithParam<Fault> {
protected:
    void SetUp() override
    {
        REQUIRE_NTFS();
        // Comes before the test body takes its descriptor count, so anything this leaves open is
        // part of the baseline and is not taken for a leak.
        faults::WarmUpWindows();
    }
    testsupport::StreamFunctionsBound bound_;
};

TEST_P(SaveThroughTheWindow, EndsInTheCopyOrAClearReport)
{
    const Fault fault = GetParam();
    testsupport::ScratchDir dir(testsupport::NtfsTestParent());
    testsupport::ScratchDir plain(testsupport::PlainTestParent());
    const std::string bytes = faults::Pattern(100000);
    testsupport::WriteBytes(dir.path() / "f.txt", "main");
    testsupport::WriteBytes(dir.path() / "f.txt:s", bytes);
    // Filled only for DestinationFull. Declared before the form, it is destroyed after it, so the
    // mount outlives the window that saved into it.
    std::unique_ptr<faults::ScratchMount> small;
    fs::path folder = plain.path();
    if (fault == Fault::DestinationFull) {
        small = std::make_unique<faults::ScratchMount>(faults::ScratchMount::Kind::Tmpfs,
                                                       testsupport::PlainTestParent(), 32);
        REQUIRE_MOUNT(*small);
        folder = small->root();
    }
    // The test hands over only the folder. The name, the file's name, a dot and the stream's name,
    // has to come from the window's own proposal.
    const fs::path saved = folder / "f.txt.s";

    app::TADSForm form;
    form.Show();
    ASSERT_TRUE(td::Drop(form, {dir.u16("f.txt")}));
    // Fixes the row numbers: row 0 is the main stream and row 1 is the stream `s`, the row saved
    // below.
    ASSERT_EQ(form.StreamNames(), (std::vector<std::u16string>{u"::$DATA", u":s:$DATA"}));
    // Done after the drop, so the window still holds the listed 100000 bytes while the stream has
    // only 5000.
    if (fault == Fault::SourceShrunk)
        fs::resize_file(dir.path() / "f.txt:s", 5000);
    // Taken once the mount, the form and the first listing exist, so only the save can change the
    // count.
    const std::size_t descriptors = faults::OpenDescriptors();

    const faults::UserRun run = faults::SaveRowThroughWindow(form, 1, folder);

    // An empty text means no button was recorded at a close. The check does not stop the test, so
    // the report is still compared below.
    EXPECT_FALSE(run.buttonAtClose.empty()) << "the progress dialog did not come to an end";
    EXPECT_EQ(faults::OpenDescriptors(), descriptors);
    switch (fault) {
    case Fault::None:
        EXPECT_TRUE(run.report.empty()) << run.report;
        EXPECT_EQ(run.buttonAtClose, u"&Ok");
        EXPECT_EQ(testsupport::ReadBytes(saved), bytes);
        break;
    case Fault::SourceShrunk:
        EXPECT_EQ(run.report, "Cannot read file \"" + (dir.path() / "f.txt:s:$DATA").string() + "\". " +
                                  faults::SystemText(ERROR_HANDLE_EOF) +
                                  faults::PartialFileNote(5000, 100000, saved));
        EXPECT_EQ(run.buttonAtClose, u"&Close");
        EXPECT_EQ(testsupport::ReadBytes(saved), bytes.substr(0, 5000));
        break;
    case Fault::DestinationFull:
        // How many bytes fit is up to the small volume, so the expected count is read from the
        // partial file itself: the report must agree with what is on the disk.
        EXPECT_EQ(run.report, "Cannot write file \"" + saved.string() + "\". " + faults::SystemText(ERROR_DISK_FULL) +
                                  faults::PartialFileNote(static_cast<std::int64_t>(fs::file_size(saved)), 100000,
                                                          saved));
        EXPECT_EQ(run.buttonAtClose, u"&Close");
        // Read through the stream's path, since the fault lies with the destination and all 100000
        // source bytes must remain.
        EXPECT_EQ(testsupport::ReadBytes(dir.path() / "f.txt:s"), bytes) << "the source is intact";
        break;
    }
    // The window goes on: the next drop lists again.
    ASSERT_TRUE(td::Drop(form, {dir.u16("f.txt")}));
    // Two rows again, not four: the second drop replaces the list. This holds after SourceShrunk
    // too, as the shortened stream still exists.
    EXPECT_EQ(form.StreamNames().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Faults, SaveThroughTheWindow,
                         ::testing::Values(Fault::None, Fault::SourceShrunk, Fault::DestinationFull));

} // namespace
