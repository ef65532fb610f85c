#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QWidget>

#include "dialogs/browseflw.h"
#include "tests/support/modal.h"
#include "tests/support/test_volume.h"

namespace fs = std::filesystem;
using dialogs::TBrowseFolderW;
using testsupport::ScratchDir;

namespace {

QString Q(const fs::path& path) { return QString::fromStdString(path.string()); }

std::string Utf8(const std::u16string& s) { return platform::ToUtf8(s); }

// What the open folder dialog showed, and how the test ends it.
struct DialogSeen {
    QString Directory;
    QString Title;
};

void WhenFolderDialog(DialogSeen& seen, std::function<void(QFileDialog*)> end)
{
    testsupport::WhenModal([&seen, end](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        seen.Directory = dialog->directory().absolutePath();
        seen.Title = dialog->windowTitle();
        end(dialog);
    });
}

class BrowseFolderTest : public ::testing::Test {
protected:
    BrowseFolderTest() : dir(testsupport::PlainTestParent()) { browser.SetTitle(u"Pick one"); }

    QWidget owner;
    TBrowseFolderW browser{&owner};
    ScratchDir dir;
    DialogSeen seen;
};

TEST_F(BrowseFolderTest, OpensAtTheInitialFolderAndReturnsThePickedOne)
{
    fs::create_directory(dir.path() / "sub");
    browser.SetInitialDir(dir.u16());
    WhenFolderDialog(seen, [](QFileDialog* dialog) {
        dialog->selectFile("sub");
        static_cast<QDialog*>(dialog)->accept();
    });

    ASSERT_TRUE(browser.Execute());
    EXPECT_EQ(seen.Directory, Q(dir.path()));
    EXPECT_EQ(seen.Title, "Pick one");
    EXPECT_EQ(Utf8(browser.Folder()), (dir.path() / "sub").string());
}

TEST_F(BrowseFolderTest, AcceptingWithoutPickingReturnsTheInitialFolder)
{
    // A trailing delimiter still selects the folder itself.
    browser.SetInitialDir(dir.u16() + platform::PathDelim);
    WhenFolderDialog(seen, [](QFileDialog* dialog) { static_cast<QDialog*>(dialog)->accept(); });

    ASSERT_TRUE(browser.Execute());
    EXPECT_EQ(Utf8(browser.Folder()), dir.path().string());
}

// The default place is the home folder, whatever folder a dialog showed
// before.
TEST_F(BrowseFolderTest, MissingOrEmptyInitialFolderOpensAtTheDefaultPlace)
{
    for (const std::u16string& initial : {dir.u16("missing"), std::u16string()}) {
        browser.SetInitialDir(dir.u16());
        WhenFolderDialog(seen, [](QFileDialog* dialog) { static_cast<QDialog*>(dialog)->accept(); });
        ASSERT_TRUE(browser.Execute());

        browser.SetInitialDir(initial);
        WhenFolderDialog(seen, [](QFileDialog* dialog) { static_cast<QDialog*>(dialog)->accept(); });
        ASSERT_TRUE(browser.Execute());
        EXPECT_EQ(seen.Directory, QDir::homePath()) << Utf8(initial);
        EXPECT_EQ(Utf8(browser.Folder()), QDir::homePath().toStdString());
    }
}

TEST_F(BrowseFolderTest, CancelReturnsFalseAndEmptiesFolder)
{
    browser.SetInitialDir(dir.u16());
    WhenFolderDialog(seen, [](QFileDialog* dialog) { static_cast<QDialog*>(dialog)->accept(); });
    ASSERT_TRUE(browser.Execute());

    WhenFolderDialog(seen, [](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_FALSE(browser.Execute());
    EXPECT_TRUE(browser.Folder().empty());
}

TEST_F(BrowseFolderTest, RefusesAFileAsTheFolder)
{
    testsupport::WriteBytes(dir.path() / "file.txt", "x");
    browser.SetInitialDir(dir.u16());
    bool stayedOpen = false;
    WhenFolderDialog(seen, [&stayedOpen](QFileDialog* dialog) {
        dialog->selectFile("file.txt");
        static_cast<QDialog*>(dialog)->accept();
        stayedOpen = dialog->isVisible();
        dialog->reject();
    });

    EXPECT_FALSE(browser.Execute());
    EXPECT_TRUE(stayedOpen);
}

// A folder whose path does not fit the shell's MAX_PATH buffer cannot be
// returned; the browse counts as cancelled rather than yield an empty
// folder.
TEST_F(BrowseFolderTest, FolderTooLongForAPathCountsAsCancelled)
{
    fs::path deep = dir.path();
    while (deep.string().size() < MAX_PATH)
        deep /= std::string(40, 'd');
    fs::create_directories(deep);
    browser.SetInitialDir(platform::FromUtf8(deep.string()));
    WhenFolderDialog(seen, [](QFileDialog* dialog) { static_cast<QDialog*>(dialog)->accept(); });

    EXPECT_FALSE(browser.Execute());
    EXPECT_EQ(seen.Directory, Q(deep));
    EXPECT_TRUE(browser.Folder().empty());
}

TEST_F(BrowseFolderTest, TitleIsAPublishedProperty)
{
    EXPECT_TRUE(browser.setProperty("Title", "Save Folder"));
    EXPECT_EQ(Utf8(browser.Title()), "Save Folder");
}

struct ParseCase {
    const char* Name;
    std::string Relative; // inside the scratch folder; "-" for the empty text
    bool Parses;
};

class PathToPIDLTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(PathToPIDLTest, MakesAnItemListForExistingFoldersOnly)
{
    ScratchDir dir(testsupport::PlainTestParent());
    fs::create_directory(dir.path() / "folder");
    testsupport::WriteBytes(dir.path() / "file.txt", "x");
    const std::u16string path = GetParam().Relative == "-" ? u"" : dir.u16(GetParam().Relative);

    PIDLIST_ABSOLUTE list = TBrowseFolderW::PathToPIDL(path);
    ASSERT_EQ(list != nullptr, GetParam().Parses);
    if (!list)
        return;
    WCHAR back[MAX_PATH + 1] = {};
    EXPECT_TRUE(SHGetPathFromIDListW(list, back));
    EXPECT_EQ(Utf8(platform::FromWide(back)), (dir.path() / "folder").string());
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
