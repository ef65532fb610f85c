// Symbolic links on the volume stand for their targets, as Windows follows
// its own links: a dropped link lists its target's streams under both
// strategies and a double-click saves the target's stream, while the label
// keeps the dropped path. A dangling link and a loop of links end in clear
// errors; a reparse point the volume cannot follow lists its own streams.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>


#include "app/adsf.h"
#include "platform/win32.h"
#include "tests/faults/copy_run.h"
#include "tests/faults/fault_support.h"
#include "tests/faults/scratch_mount.h"
#include "tests/faults/window_user.h"
#include "platform/forms/test_driver.h"
#include "tests/support/forms_support.h"
#include "tests/support/stream_binding.h"
#include "tests/support/test_volume.h"

namespace fs = std::filesystem;
using faults::Listed;
using Streams = std::vector<Listed>;

namespace {

std::u16string Status(const app::TADSForm& form)
{
    return forms::testdriver::StatusText(testsupport::Get<forms::TStatusBar>(form, u"StsBar"));
}

// Looks the row up by name, so tests need not rely on the listing's order. An absent name gives
// the number of rows, one past the last valid index.
int RowOf(const app::TADSForm& form, const std::u16string& name)
{
    const auto& names = form.StreamNames();
    return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
}

// A file with streams, a folder with one, and links to them, to nothing
// and to each other, side by side on the volume.
class LinkTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        REQUIRE_NTFS();
        testsupport::WriteBytes(dir_.path() / "target.txt", "main");
        testsupport::WriteBytes(dir_.path() / "target.txt:s", bytes_);
        testsupport::WriteBytes(dir_.path() / "target.txt:ZZZ", std::string(36, 'Z'));
        fs::create_directory(dir_.path() / "folder");
        testsupport::WriteBytes(dir_.path() / "folder:on folder", "on the folder");
        fs::create_symlink("target.txt", dir_.path() / "link");
        // Two hops to the file. This link holds the folder's path as well, while "link" names its
        // target relative to its own folder, so both forms are followed in one chain.
        fs::create_symlink(dir_.path() / "link", dir_.path() / "link to link");
        fs::create_directory_symlink("folder", dir_.path() / "folder link");
        // No test creates missing.txt, so this link stays dangling.
        fs::create_symlink("missing.txt", dir_.path() / "dangling");
        // Making a link does not look at its target, so "loop a" can be made before "loop b"
        // exists.
        fs::create_symlink("loop b", dir_.path() / "loop a");
        fs::create_symlink("loop a", dir_.path() / "loop b");
    }

    // The test parameter is the strategy: true walks with backup reads, false uses the find-stream
    // functions.
    faults::Listing List(const std::string& name) const { return faults::ListAll(dir_.u16(name), GetParam()); }

    testsupport::StreamFunctionsBound bound_;
    testsupport::ScratchDir dir_{testsupport::NtfsTestParent()};
    const std::string bytes_ = faults::Pattern(100000);
    // The sizes are those of "main", of the pattern and of 36 letters Z, in listing order, where s
    // comes before ZZZ.
    const Streams targetStreams_{{u"::$DATA", 4}, {u":s:$DATA", 100000}, {u":ZZZ:$DATA", 36}};
};

TEST_P(LinkTest, ALinkToAFileListsItsTargetsStreams)
{
    // The file itself is listed first and must be right; otherwise a wrong list for a link would
    // say nothing about links.
    ASSERT_EQ(List("target.txt").streams, targetStreams_);
    for (const char* link : {"link", "link to link"}) {
        const auto listing = List(link);
        EXPECT_EQ(listing.streams, targetStreams_) << link;
        // The ordinary end of an enumeration: the streams ran out. Any other code would mean that
        // the walk broke off, even if the rows looked right.
        EXPECT_EQ(listing.lastError, ERROR_HANDLE_EOF) << link;
    }
}

TEST_P(LinkTest, ALinkToAFolderListsTheFoldersStreams)
{
    const auto listing = List("folder link");
    // "on the folder" has 13 bytes. A folder has no main stream, so no "::$DATA" is expected.
    EXPECT_EQ(listing.streams, (Streams{{u":on folder:$DATA", 13}}));
    EXPECT_EQ(listing.lastError, ERROR_HANDLE_EOF);
}

TEST_P(LinkTest, ADanglingLinkIsAMissingFileAndALoopCannotBeResolved)
{
    const auto dangling = List("dangling");
    EXPECT_TRUE(dangling.streams.empty());
    // The two broken links must stay distinguishable: the dangling one reports a missing file, the
    // loop a name that cannot be resolved.
    EXPECT_EQ(dangling.lastError, ERROR_FILE_NOT_FOUND);
    const auto loop = List("loop a");
    EXPECT_TRUE(loop.streams.empty());
    EXPECT_EQ(loop.lastError, ERROR_CANT_RESOLVE_FILENAME);
}

TEST_P(LinkTest, ADroppedLinkKeepsItsPathAndSavesTheTargetsStream)
{
    testsupport::ScratchDir out(testsupport::PlainTestParent());
    faults::WarmUpWindows();
    app::TADSForm form;
    // The box means the find-stream functions and the parameter means the backup walk, hence the
    // negation.
    testsupport::Get<forms::TCheckBox>(form, u"UseAPICBox").SetChecked(!GetParam());
    form.Show();
    ASSERT_TRUE(forms::testdriver::Drop(form, {dir_.u16("link")}));
    // The label shows the link as it was dropped, while the rows below it come from the target.
    EXPECT_EQ(forms::testdriver::Caption(testsupport::Get<forms::TLabel>(form, u"TrgLB")), dir_.u16("link"));
    EXPECT_EQ(form.StreamNames(), (std::vector<std::u16string>{u"::$DATA", u":s:$DATA", u":ZZZ:$DATA"}));
    EXPECT_EQ(Status(form), u"ok!");

    const auto run = faults::SaveRowThroughWindow(form, RowOf(form, u":s:$DATA"), out.path());
    // An empty caption means the dialog never closed by itself. An empty report alone would not
    // prove success, so the caption is checked as well.
    EXPECT_FALSE(run.buttonAtClose.empty()) << "the progress dialog did not come to an end";
    EXPECT_TRUE(run.report.empty()) << run.report;
    EXPECT_EQ(run.buttonAtClose, u"&Ok");
    // The suggested name comes from the dropped path, so it is "link.s" and not "target.txt.s".
    // The comparison is made inside EXPECT_TRUE, which keeps 100000 bytes out of the output on a
    // failure.
    EXPECT_TRUE(testsupport::ReadBytes(out.path() / "link.s") == bytes_);
}

TEST_P(LinkTest, ADroppedLinkToAFolderSavesTheFoldersStream)
{
    testsupport::ScratchDir out(testsupport::PlainTestParent());
    faults::WarmUpWindows();
    app::TADSForm form;
    testsupport::Get<forms::TCheckBox>(form, u"UseAPICBox").SetChecked(!GetParam());
    form.Show();
    ASSERT_TRUE(forms::testdriver::Drop(form, {dir_.u16("folder link")}));
    EXPECT_EQ(forms::testdriver::Caption(testsupport::Get<forms::TLabel>(form, u"TrgLB")), dir_.u16("folder link"));
    // An assertion that ends the test, because row 0 is saved next and must exist.
    ASSERT_EQ(form.StreamNames(), std::vector<std::u16string>{u":on folder:$DATA"});

    const auto run = faults::SaveRowThroughWindow(form, 0, out.path());
    EXPECT_FALSE(run.buttonAtClose.empty()) << "the progress dialog did not come to an end";
    EXPECT_TRUE(run.report.empty()) << run.report;
    // The dropped link's name, a dot and the stream's name, each with its space kept.
    EXPECT_EQ(testsupport::ReadBytes(out.path() / "folder link.on folder"), "on the folder");
}

TEST_P(LinkTest, DroppedBrokenLinksShowTheirErrors)
{
    app::TADSForm form;
    testsupport::Get<forms::TCheckBox>(form, u"UseAPICBox").SetChecked(!GetParam());
    ASSERT_TRUE(forms::testdriver::Drop(form, {dir_.u16("dangling")}));
    // The status line gives the error's number and its text. The number is written out here, so a
    // change of either the code or the wording fails the test.
    EXPECT_EQ(Status(form), u"err(2):The system cannot find the file specified");
    ASSERT_TRUE(forms::testdriver::Drop(form, {dir_.u16("loop a")}));
    EXPECT_EQ(forms::testdriver::Caption(testsupport::Get<forms::TLabel>(form, u"TrgLB")), dir_.u16("loop a"));
    // The same window takes both drops; the second must leave no rows and replace the first one's
    // status.
    EXPECT_EQ(testsupport::Get<forms::TListBox>(form, u"ADSLBox").Count(), 0);
    EXPECT_EQ(Status(form), u"err(1921):The name of the file cannot be resolved by the system");
}

INSTANTIATE_TEST_SUITE_P(Strategies, LinkTest, ::testing::Values(false, true), [](const auto& testInfo) {
    return std::string(testInfo.param ? "BackupWalk" : "FindStreamFunctions");
});

// A folder that Windows made a placeholder of a cloud-storage folder
// (reparse tag 0x9000701A), which ntfs-3g cannot follow: it shows it as a
// link whose text begins "unsupported reparse tag 0x". Made on a volume of
// its own, mounted afresh afterwards so that nothing of the folder as it
// was stays cached.
class PlaceholderTest : public ::testing::TestWithParam<bool> {
protected:
    // The order matters: folder, stream, reparse data, remount, and only then the look at what the
    // driver shows.
    void SetUp() override
    {
        REQUIRE_MOUNT(volume_);
        const fs::path folder = volume_.root() / "cloud";
        fs::create_directory(folder);
        // Written while the folder is still an ordinary one; once the tag is in force the driver
        // shows a link that it cannot follow.
        testsupport::WriteBytes(volume_.root() / "cloud:data", bytes_);
        // Tag, data length 0, reserved.
        const unsigned char reparse[8] = {0x1A, 0x70, 0x00, 0x90, 0, 0, 0, 0};
        ::setxattr(folder.c_str(), "system.ntfs_reparse_data", reparse, sizeof reparse, 0);
        volume_.Remount();
        // readlink adds no terminating zero. The array starts out zeroed and one byte less than
        // its size is offered, so the text always ends.
        char text[128] = {};
        // Also catches reparse data that could not be set: the folder is then no link and readlink
        // fails. Skipping in SetUp keeps the test body from running.
        if (::readlink(folder.c_str(), text, sizeof text - 1) < 0
            || std::string(text).rfind("unsupported reparse tag 0x", 0) != 0)
            GTEST_SKIP() << "this ntfs-3g shows the placeholder otherwise: \"" << text << "\"";
    }

    std::u16string Item() const { return testsupport::U16(volume_.root() / "cloud"); }

    testsupport::StreamFunctionsBound bound_;
    faults::ScratchMount volume_{faults::NtfsMountOptions{}, testsupport::PlainTestParent()};
    // A length unlike that of the other streams in these tests; the listing must give exactly 272.
    const std::string bytes_ = faults::Pattern(272);
};

TEST_P(PlaceholderTest, ListsItsOwnNamedStreamsAndNoMainStream)
{
    const auto listing = faults::ListAll(Item(), GetParam());
    // The stream belongs to the placeholder itself, since there is no target to list. As with any
    // folder, no main stream appears.
    EXPECT_EQ(listing.streams, (Streams{{u":data:$DATA", 272}}));
    EXPECT_EQ(listing.lastError, ERROR_HANDLE_EOF);
}

// Listing and opening part ways here: the stream is listed with its size and the status is "ok!",
// yet the save cannot open it.
TEST_P(PlaceholderTest, ASaveOfItsStreamEndsInAClearOpenError)
{
    testsupport::ScratchDir out(testsupport::PlainTestParent());
    faults::WarmUpWindows();
    app::TADSForm form;
    testsupport::Get<forms::TCheckBox>(form, u"UseAPICBox").SetChecked(!GetParam());
    form.Show();
    ASSERT_TRUE(forms::testdriver::Drop(form, {Item()}));
    EXPECT_EQ(form.StreamNames(), std::vector<std::u16string>{u":data:$DATA"});
    EXPECT_EQ(form.StreamSizes(), std::vector<std::int64_t>{272});
    EXPECT_EQ(Status(form), u"ok!");

    const auto run = faults::SaveRowThroughWindow(form, 0, out.path());
    EXPECT_FALSE(run.buttonAtClose.empty()) << "the progress dialog did not come to an end";
    // The report names the source, with the stream's full name and type, not the file to be saved:
    // the copy fails before it comes to the destination.
    EXPECT_EQ(run.report, "Cannot open file \"" + platform::ToUtf8(Item()) + ":data:$DATA\". " +
                              faults::SystemText(ERROR_CANT_ACCESS_FILE));
    // The line above builds its expected text with the same function, so the wording is pinned
    // here once as a literal.
    EXPECT_EQ(faults::SystemText(ERROR_CANT_ACCESS_FILE), "The file cannot be accessed by the system");
}

// The suffix names the strategy, so a failure in one of the two runs can be told from the other by
// the test's name.
INSTANTIATE_TEST_SUITE_P(Strategies, PlaceholderTest, ::testing::Values(false, true), [](const auto& testInfo) {
    return std::string(testInfo.param ? "BackupWalk" : "FindStreamFunctions");
});

} // namespace
