/*
 * Drives a folder browser through its dialog, with the test driver giving the answers a user would
 * give. A fixture test sets an initial folder, arms an answer with WhenDialog and then calls
 * Execute. The answer has to be armed first, because Execute opens the dialog and needs the reply
 * before it can return. The handler leaves a copy of the dialog and a count in the fixture, which
 * the test compares with the folder the browser stored. The parameterised part needs no dialog: it
 * turns paths into item lists and back again.
 */
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "dialogs/browseflw.h"
#include "platform/forms/test_driver.h"
#include "tests/support/wine.h"
#include "tests/support/owner_form.h"
#include "tests/support/test_volume.h"

namespace fs = std::filesystem;
namespace td = forms::testdriver;
using dialogs::TBrowseFolderW;
using testsupport::ScratchDir;
using testsupport::U16;

namespace {

std::string Utf8(const std::u16string& s) { return platform::ToUtf8(s); }

std::u16string Home()
{
    // Without HOME the root stands in, so the path is never built from a null pointer. Normalising
    // turns a text such as /home/a/../b into /home/b, which matters because the tests compare the
    // result as text.
    const char* home = std::getenv("HOME");
    return platform::FromUtf8(fs::path(home ? home : "/").lexically_normal().string());
}

class BrowseFolderTest : public ::testing::Test {
protected:
    BrowseFolderTest() : dir(testsupport::PlainTestParent()) { browser.SetTitle(u"Pick one"); }

    // Answers the next dialog with `pick`, keeping what it showed.
    void WhenDialog(std::function<std::u16string(const td::TFolderDialog&)> pick)
    {
        // The handler runs later, inside Execute, so it holds its own copy of pick. It updates
        // seen and asked before calling pick, which lets an answer depend on the turn: asked is
        // already 1 during the first one.
        td::WhenFolderDialog([this, pick](const td::TFolderDialog& dialog) {
            seen = dialog;
            ++asked;
            return pick(dialog);
        });
    }

    // Gives back the folder the dialog has selected, which amounts to pressing OK without picking
    // anything.
    static std::u16string Accept(const td::TFolderDialog& dialog) { return dialog.Selected; }

    testsupport::OwnerForm owner;
    // Declared after owner because it is constructed with it; members are destroyed in reverse
    // order, so the browser also goes first.
    TBrowseFolderW browser{owner, u"BrowseFolderW"};
    ScratchDir dir;
    td::TFolderDialog seen;
    int asked = 0;
};

TEST_F(BrowseFolderTest, IsFoundThroughItsOwnerByName)
{
    EXPECT_EQ(owner.FindComponent(u"BrowseFolderW"), &browser);
}

TEST_F(BrowseFolderTest, OpensAtTheInitialFolderAndReturnsThePickedOne)
{
    SKIP_UNDER_WINE(WINE_FOLDER_SELECTION);
    fs::create_directory(dir.path() / "sub");
    browser.SetInitialDir(dir.u16());
    WhenDialog([this](const td::TFolderDialog&) { return dir.u16("sub"); });

    ASSERT_TRUE(browser.Execute());
    EXPECT_EQ(seen.Selected, U16(dir.path()));
    EXPECT_EQ(seen.Title, u"Pick one");
    EXPECT_EQ(Utf8(browser.Folder()), (dir.path() / "sub").string());
}

TEST_F(BrowseFolderTest, AcceptingWithoutPickingReturnsTheInitialFolder)
{
    SKIP_UNDER_WINE("Wine's SHBrowseForFolderW returns no item list for OK on the folder its callback selected");
    // A trailing delimiter still selects the folder itself.
    browser.SetInitialDir(dir.u16() + platform::PathDelim);
    WhenDialog(Accept);

    ASSERT_TRUE(browser.Execute());
    EXPECT_EQ(Utf8(browser.Folder()), dir.path().string());
}

// The default place is the home folder, whatever folder a dialog showed
// before.
TEST_F(BrowseFolderTest, MissingOrEmptyInitialFolderOpensAtTheDefaultPlace)
{
    SKIP_UNDER_WINE("Wine's SHBrowseForFolderW returns no item list for OK on its default place");
    // Each round first accepts the scratch folder, so a browser that remembered its last place
    // would open the second dialog there and fail the comparison with the home folder.
    for (const std::u16string& initial : {dir.u16("missing"), std::u16string()}) {
        browser.SetInitialDir(dir.u16());
        WhenDialog(Accept);
        ASSERT_TRUE(browser.Execute());

        browser.SetInitialDir(initial);
        WhenDialog(Accept);
        ASSERT_TRUE(browser.Execute());
        EXPECT_EQ(seen.Selected, Home()) << Utf8(initial);
        EXPECT_EQ(browser.Folder(), Home());
    }
}

TEST_F(BrowseFolderTest, CancelReturnsFalseAndEmptiesFolder)
{
    SKIP_UNDER_WINE(WINE_FOLDER_SELECTION);
    browser.SetInitialDir(dir.u16());
    // Accepting once first gives Folder a value, without which the check for an empty folder after
    // the cancel would prove nothing.
    WhenDialog(Accept);
    ASSERT_TRUE(browser.Execute());

    WhenDialog([](const td::TFolderDialog&) { return std::u16string(); });
    EXPECT_FALSE(browser.Execute());
    EXPECT_TRUE(browser.Folder().empty());
}

// A file is refused: the dialog stays open and asks again.
TEST_F(BrowseFolderTest, RefusesAFileAsTheFolder)
{
    SKIP_UNDER_WINE("Wine's folder dialog accepts a file under BIF_RETURNONLYFSDIRS");
    testsupport::WriteBytes(dir.path() / "file.txt", "x");
    browser.SetInitialDir(dir.u16());
    // The first answer is the file and the second is empty, which cancels. Without that cancel the
    // dialog would go on asking, and asked could not end at 2.
    WhenDialog([this](const td::TFolderDialog&) { return asked == 1 ? dir.u16("file.txt") : std::u16string(); });

    EXPECT_FALSE(browser.Execute());
    EXPECT_EQ(asked, 2);
}

// A folder whose path does not fit the shell's MAX_PATH buffer cannot be
// returned; the browse counts as cancelled rather than yield an empty
// folder.
TEST_F(BrowseFolderTest, FolderTooLongForAPathCountsAsCancelled)
{
    SKIP_UNDER_WINE("Wine's folder dialog selects nothing for a folder whose path is longer than MAX_PATH");
    fs::path deep = dir.path();
    // Each pass adds 41 characters, a separator and 40 letters. From a parent of 100 characters,
    // four passes give 264, past the MAX_PATH of 260, while no single name comes near the file
    // system's own limit.
    while (deep.string().size() < MAX_PATH)
        deep /= std::string(40, 'd');
    fs::create_directories(deep);
    browser.SetInitialDir(platform::FromUtf8(deep.string()));
    WhenDialog(Accept);

    EXPECT_FALSE(browser.Execute());
    // Shows that the dialog really stood on the deep folder, so the false result comes from the
    // length of the path and not from a failed selection.
    EXPECT_EQ(seen.Selected, U16(deep));
    EXPECT_TRUE(browser.Folder().empty());
}

struct ParseCase {
    const char* Name;
    std::string Relative; // inside the scratch folder; "-" for the empty text
    bool Parses;
};

class PathToPIDLTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(PathToPIDLTest, MakesAnItemListForExistingFoldersOnly)
{
    SKIP_UNDER_WINE("Wine's IShellFolder::ParseDisplayName refuses a trailing delimiter and parses files and the "
                    "empty path");
    ScratchDir dir(testsupport::PlainTestParent());
    fs::create_directory(dir.path() / "folder");
    testsupport::WriteBytes(dir.path() / "file.txt", "x");
    // The dash is needed because other values are resolved inside the scratch folder, while this
    // case must pass a text with no folder in it at all.
    const std::u16string path = GetParam().Relative == "-" ? u"" : dir.u16(GetParam().Relative);

    PIDLIST_ABSOLUTE list = TBrowseFolderW::PathToPIDL(path);
    // The pointer alone decides the refused cases: they expect null and leave at the return below,
    // with nothing to convert or free.
    ASSERT_EQ(list != nullptr, GetParam().Parses);
    if (!list)
        return;
    WCHAR back[MAX_PATH + 1] = {};
    // From here on the checks are EXPECT, not ASSERT, so that a failure still reaches the call
    // that frees the list.
    EXPECT_TRUE(SHGetPathFromIDListW(list, back));
    // The accepted spellings must all lead to the same plain path: folder/../folder/. comes back
    // as folder, without dots or a trailing delimiter.
    EXPECT_EQ(Utf8(platform::FromWide(back)), (dir.path() / "folder").string());
    // The caller owns the list that PathToPIDL returns and releases it with the COM task
    // allocator.
    CoTaskMemFree(list);
}

INSTANTIATE_TEST_SUITE_P(Paths, PathToPIDLTest,
                         ::testing::Values(ParseCase{"Folder", "folder", true},
                                           ParseCase{"TrailingDelimiter", "folder/", true},
                                           ParseCase{"DotSegments", "folder/../folder/.", true},
                                           ParseCase{"File", "file.txt", false},
                                           ParseCase{"Missing", "missing", false},
                                           ParseCase{"Empty", "-", false}),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

} // namespace
