/*
 * Checks GetDroppedFiles by building real drop handles and comparing the paths it returns with the
 * paths put in. Each test goes through ReadDrop, which makes the handle and passes it to
 * ReadItems; that wraps it in a WM_DROPFILES message and checks the side effects of the read. The
 * fixture's tests create files in a scratch folder on an NTFS volume, while the two no-item tests
 * touch no files and so use plain TEST.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/shell.h"
#include "shared/dropped_files.h"
#include "tests/support/drop_handle.h"
#include "tests/support/test_volume.h"
#include "tests/support/wine.h"

namespace {

using shared::GetDroppedFiles;
using testsupport::ScratchDir;
using Paths = std::vector<std::u16string>;

// Reads a drop and checks what every read must leave behind: the message
// result 0, the drop finished and the error mode as it was.
std::optional<shared::TDroppedFiles> ReadItems(HDROP drop)
{
    // The handle was counted when it was made, before this call, so a finished drop leaves one
    // fewer.
    const std::size_t unfinishedBefore = testsupport::UnfinishedDropHandles() - 1; // `drop` finished
    constexpr UINT callersMode = 0x8003;
    const UINT original = SetErrorMode(callersMode);
    // The result starts at 77 so that a 0 afterwards must have been written by the read.
    forms::TMessage message{WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0, 77};
    auto result = GetDroppedFiles(message);
    // SetErrorMode returns the mode it replaces, so this one call both restores the original and
    // reveals what the read left in force.
    EXPECT_EQ(SetErrorMode(original), callersMode);
    EXPECT_EQ(message.Result, 0);
    EXPECT_EQ(testsupport::UnfinishedDropHandles(), unfinishedBefore);
    return result;
}

// The paths a drop of `paths` yields, each shown as itself.
std::optional<Paths> ReadDrop(const Paths& paths)
{
    const auto items = ReadItems(testsupport::NewDropHandle(paths));
    // No list at all is kept apart from an empty list, since the no-item tests expect different
    // answers for the two.
    if (!items)
        return std::nullopt;
    Paths read;
    for (const auto& item : *items) {
        EXPECT_EQ(item.Shown, item.Path);
        EXPECT_EQ(item.NoPathReason, u"");
        read.push_back(item.Path);
    }
    return read;
}

class DroppedFilesTest : public ::testing::Test {
protected:
    void SetUp() override { REQUIRE_NTFS(); }

    std::u16string MakeFile(const ScratchDir& dir, const std::string& name)
    {
        testsupport::WriteBytes(dir.path(name), "x");
        return dir.u16(name);
    }
};

TEST_F(DroppedFilesTest, ThreeFilesComeInDropOrder)
{
    ScratchDir dir(testsupport::NtfsTestParent());
    // Neither name order nor its reverse, so a sorted result would fail.
    const Paths dropped{MakeFile(dir, "c.txt"), MakeFile(dir, "a.txt"), MakeFile(dir, "雲海.txt")};
    EXPECT_EQ(ReadDrop(dropped), dropped);
}

TEST_F(DroppedFilesTest, AFolderIsListedLikeAFile)
{
    ScratchDir dir(testsupport::NtfsTestParent());
    std::filesystem::create_directory(dir.path() / "folder");
    EXPECT_EQ(ReadDrop({dir.u16("folder")}), Paths{dir.u16("folder")});
}

TEST_F(DroppedFilesTest, AFoundPathIsExpandedToItsFullForm)
{
    ScratchDir dir(testsupport::NtfsTestParent());
    // The folder must exist for hosts that resolve "sub/.." by walking through it.
    std::filesystem::create_directory(dir.path() / "sub");
    const std::u16string file = MakeFile(dir, "file.txt");
    const std::u16string roundabout = dir.u16() + u"/sub/.././file.txt";
    EXPECT_EQ(ReadDrop({roundabout}), Paths{file});
}

TEST_F(DroppedFilesTest, APathTheSearchDoesNotFindStaysAsFetched)
{
    ScratchDir dir(testsupport::NtfsTestParent());
    // Neither "sub" nor the file exists, so the ".." must survive unresolved.
    const std::u16string missing = dir.u16() + u"/sub/../missing.txt";
    EXPECT_EQ(ReadDrop({missing}), Paths{missing});
}

TEST_F(DroppedFilesTest, ARelativePathIsMadeAbsolute)
{
    ScratchDir dir(testsupport::NtfsTestParent());
    const std::u16string file = MakeFile(dir, "here.txt");
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const auto result = ReadDrop({u"here.txt"});
    // The current folder belongs to the whole process, so it is put back before the comparison.
    std::filesystem::current_path(previous);
    EXPECT_EQ(result, Paths{file});
}

TEST(DroppedFilesNoItemTest, ACountOfZeroYieldsNoneAndStillFinishesTheDrop)
{
    SKIP_UNDER_WINE("its DragQueryFileW counts one item in a drop block that holds none");
    EXPECT_EQ(ReadDrop({}), std::nullopt);
}

TEST(DroppedFilesNoItemTest, AnItemWithoutAPathIsLeftOut)
{
    if (!testsupport::DropCanHoldEmptyItems())
        GTEST_SKIP() << "the shell's drop block cannot hold an item without a path";
    const std::u16string kept = u"/no/such/place/kept.txt";
    EXPECT_EQ(ReadDrop({u"", kept, u""}), Paths{kept});
    // Items were dropped, so the result is a list, even an empty one.
    EXPECT_EQ(ReadDrop({u""}), Paths{});
}

} // namespace
