// Streams written to a Samba share by smbclient, as a Windows client writes
// them, and read by Velmora from the share's folder on this machine: the
// rows of both strategies and of the window after a drop are the streams
// the server itself lists (allinfo), in both layouts of streams_xattr, and
// a stream saved by a double-click holds the bytes the server serves (get).
#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "app/adsf.h"
#include "platform/forms/test_driver.h"
#include "tests/faults/copy_run.h"
#include "tests/faults/fault_support.h"
#include "tests/faults/window_user.h"
#include "tests/samba/samba_server.h"
#include "tests/support/forms_support.h"
#include "tests/support/stream_binding.h"
#include "tests/support/test_volume.h"

namespace fs = std::filesystem;

namespace {

namespace td = forms::testdriver;
using faults::Listed;

struct SharedStream {
    std::string name; // UTF-8, as smbclient writes it
    std::string bytes;
};

const std::string MainBytes = "main stream\r\n";

// Row counts, saved file names and expected bytes in the tests below all derive from this list, so
// a stream added here is covered by them without further edits. A name must hold no double quote,
// which would end the quoted argument in the smbclient command, and no slash, because it becomes
// part of a local file name when the row is saved.
const std::vector<SharedStream>& FileStreams()
{
    static const std::vector<SharedStream> streams{
        {"Zone.Identifier", "[ZoneTransfer]\r\nZoneId=3\r\nHostUrl=https://example.org/f.txt\r\n"},
        {"empty", ""},
        {"big 3000", faults::Pattern(3000)},
        {"name with spaces", "spaces in the name"},
        {"\xE9\x9B\xB2\xE6\xB5\xB7 \xE2\x98\x81 \xF0\x9F\x98\x80", "a name beyond the BMP"}, // 雲海 ☁ 😀
        // 👍🏿: U+1F3FF is U+D83C U+DFFF, the last low surrogate.
        {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBF", "a skin tone"},
    };
    return streams;
}

const SharedStream FolderStream{"ADS on Folder", "the folder's own stream"};

// The bytes smbclient wrote to stream `name` of `item`.
std::string WrittenBytes(const std::string& item, const std::string& name)
{
    // The placeholder equals no written stream's bytes, so a row under an unexpected name fails
    // the comparison instead of matching by chance.
    if (item == "d")
        return name == FolderStream.name ? FolderStream.bytes : "(not written)";
    for (const auto& stream : FileStreams())
        if (stream.name == name)
            return stream.bytes;
    return "(not written)";
}

// Lets two listings be compared without regard to order. Size breaks ties between equal names, so
// duplicates also line up the same way on both sides.
std::vector<Listed> Sorted(std::vector<Listed> streams)
{
    std::sort(streams.begin(), streams.end(),
              [](const Listed& a, const Listed& b) { return std::tie(a.name, a.size) < std::tie(b.name, b.size); });
    return streams;
}

// A folder of the share for one test, a local folder beside it, and
// f.txt with its streams and the folder d with one, written by smbclient.
class SharedFiles {
public:
    // Collects all commands into one string and runs smbclient once. The order matters: f.txt is
    // put before its named streams, and d is made before a stream is put on it. The result is
    // checked with EXPECT because ASSERT macros return from the function and cannot be used in a
    // constructor.
    explicit SharedFiles(const std::string& share)
        : share_(share), remote_(sambatest::ShareRoot()), local_(testsupport::PlainTestParent())
    {
        std::string commands = "cd \"" + Remote() + "\"";
        auto put = [&](const std::string& bytes, const std::string& target) {
            // The counter gives every put a source file of its own; they must all still exist when
            // the collected commands run at the end.
            const fs::path source = local_.path() / ("source-" + std::to_string(sources_++));
            testsupport::WriteBytes(source, bytes);
            commands += "; put \"" + source.string() + "\" \"" + target + "\"";
        };
        put(MainBytes, "f.txt");
        for (const auto& stream : FileStreams())
            put(stream.bytes, "f.txt:" + stream.name);
        commands += "; mkdir d";
        put(FolderStream.bytes, "d:" + FolderStream.name);
        const auto run = sambatest::Smbclient(share_, commands);
        EXPECT_EQ(run.status, 0) << run.output;
    }

    const std::string& share() const { return share_; }
    // Path and Remote name the same item from two sides: Path through this machine's file system,
    // Remote relative to the share with a backslash, as smbclient expects it.
    fs::path Path(const std::string& item) const { return remote_.path() / item; }
    std::u16string U16(const std::string& item) const { return testsupport::U16(Path(item)); }
    // The item as the share names it.
    std::string Remote(const std::string& item = "") const
    {
        const std::string folder = remote_.path().filename().string();
        return item.empty() ? folder : folder + "\\" + item;
    }
    const fs::path& Local() const { return local_.path(); }
    std::vector<Listed> AllInfo(const std::string& item) const { return sambatest::AllInfo(share_, Remote(item)); }

    // The bytes smbclient's get reads from stream `name` of `item`.
    std::string Get(const std::string& item, const std::string& name)
    {
        // Shares the counter with the sources: the constructor uses 0 to 7 (main stream, six named
        // streams, the folder's one), so the first download is "got-8" and no later one overwrites
        // it.
        const fs::path out = local_.path() / ("got-" + std::to_string(sources_++));
        const auto run = sambatest::Smbclient(
            share_, "get \"" + Remote(item) + ":" + name + "\" \"" + out.string() + "\"");
        EXPECT_EQ(run.status, 0) << run.output;
        return testsupport::ReadBytes(out);
    }

private:
    std::string share_;
    testsupport::ScratchDir remote_;
    testsupport::ScratchDir local_;
    int sources_ = 0;
};

// For the stream "empty" this gives "user.DosStream.empty:$DATA" on the typed share and
// "user.DosStream.empty" on the untyped one.
std::string AttributeOf(const std::string& share, const std::string& name)
{
    const std::string bare = "user.DosStream." + name;
    return share == sambatest::TypedShare ? bare + ":$DATA" : bare;
}

using ShareAndStrategy = std::tuple<const char*, bool>;

// Runs each test four times: two shares, each with the backup walk (true) and the find-stream
// strategy (false).
class SambaStreams : public ::testing::TestWithParam<ShareAndStrategy> {
protected:
    void SetUp() override { REQUIRE_SAMBA(); }
    const char* Share() const { return std::get<0>(GetParam()); }
    bool BackupWalk() const { return std::get<1>(GetParam()); }
};

// Reads the attributes straight from the file system, which proves that the two shares really
// store streams under different names. Without this the other tests could pass while both shares
// used one layout. Attributes beyond the expected ones are ignored.
TEST_P(SambaStreams, ServerKeepsTheStreamsInItsLayout)
{
    SharedFiles files(Share());
    const auto names = sambatest::AttributeNames(files.Path("f.txt"));
    for (const auto& stream : FileStreams())
        EXPECT_NE(std::find(names.begin(), names.end(), AttributeOf(Share(), stream.name)), names.end())
            << stream.name;
    const auto folder = sambatest::AttributeNames(files.Path("d"));
    EXPECT_NE(std::find(folder.begin(), folder.end(), AttributeOf(Share(), FolderStream.name)), folder.end());
}

TEST_P(SambaStreams, EnumerationListsWhatTheServerLists)
{
    SharedFiles files(Share());
    for (const std::string item : {"f.txt", "d"}) {
        SCOPED_TRACE(item);
        const auto served = files.AllInfo(item);
        const auto listing = faults::ListAll(files.U16(item), BackupWalk());

        // Fixes the server's own answer first, since two equally incomplete lists would compare
        // equal. f.txt has six named streams plus the main one, so 7 rows; a folder has no main
        // stream, so d has 1.
        ASSERT_EQ(served.size(), item == "d" ? 1u : FileStreams().size() + 1);
        EXPECT_EQ(Sorted(listing.streams), Sorted(served));
        // Both strategies must finish with the code that means no more streams, so a walk that
        // broke off with another error is caught even if its rows match.
        EXPECT_EQ(listing.lastError, static_cast<DWORD>(ERROR_HANDLE_EOF));
        if (item == "f.txt") {
            // Sorting above hides the order, so the position of the main stream is checked on the
            // unsorted listing; its size is 13 bytes.
            EXPECT_EQ(listing.streams.front(), (Listed{u"::$DATA", static_cast<std::int64_t>(MainBytes.size())}))
                << "the main stream comes first";
        }
    }
}

TEST_P(SambaStreams, WindowAfterADropShowsWhatTheServerLists)
{
    // Declared before the form, so it is still in place when the form is destroyed.
    testsupport::StreamFunctionsBound bound;
    SharedFiles files(Share());
    app::TADSForm form;
    // The box is the inverse of the parameter: checked selects find-stream, unchecked the backup
    // walk.
    testsupport::SetChecked(testsupport::Get<forms::TCheckBox>(form, u"UseAPICBox"), !BackupWalk());
    for (const std::string item : {"f.txt", "d"}) {
        SCOPED_TRACE(item);
        // One form takes both drops, so the second pass also shows that the rows of f.txt give way
        // to those of d.
        ASSERT_TRUE(td::Drop(form, {files.U16(item)}));

        std::vector<Listed> rows;
        // Names and sizes are parallel lists; at() throws if there are fewer sizes than names.
        for (std::size_t i = 0; i < form.StreamNames().size(); ++i)
            rows.push_back({form.StreamNames()[i], form.StreamSizes().at(i)});
        EXPECT_EQ(Sorted(rows), Sorted(files.AllInfo(item)));
        EXPECT_EQ(td::StatusText(testsupport::Get<forms::TStatusBar>(form, u"StsBar")), u"ok!");
        if (item == "f.txt") {
            const auto shown = td::Rows(testsupport::Get<forms::TListBox>(form, u"ADSLBox"));
            // The size is the length of "a skin tone", 11 bytes.
            EXPECT_NE(std::find(shown.begin(), shown.end(), u"name=<:\U0001F44D\U0001F3FF:$DATA>, size=11"),
                      shown.end())
                << "a character beyond the BMP is shown as it is";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shares, SambaStreams,
                         ::testing::Combine(::testing::Values(sambatest::TypedShare, sambatest::UntypedShare),
                                            ::testing::Bool()),
                         [](const auto& test) {
                             // Gives names such as "typed_backup_walk"; they must be unique and
                             // hold only characters GoogleTest accepts in a test name.
                             return std::string(std::get<0>(test.param))
                                 + (std::get<1>(test.param) ? "_backup_walk" : "_find_stream");
                         });

class SambaSave : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        // When the server is missing the macro returns from SetUp, so the line after it does not
        // run.
        REQUIRE_SAMBA();
        faults::WarmUpWindows();
    }
    // As a fixture member it is built before the test body and outlives the form created there.
    testsupport::StreamFunctionsBound bound_;
};

std::vector<std::string> Entries(const fs::path& folder)
{
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(folder))
        entries.push_back(entry.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted to match SavedFileNames.
    std::sort(entries.begin(), entries.end());
    return entries;
}

// The files a save of every named row makes: the item's name, a dot and
// the stream's own bytes.
std::vector<std::string> SavedFileNames()
{
    // Seven names in all, such as "d.ADS on Folder" and "f.txt.Zone.Identifier".
    std::vector<std::string> names{"d." + FolderStream.name};
    for (const auto& stream : FileStreams())
        names.push_back("f.txt." + stream.name);
    std::sort(names.begin(), names.end());
    return names;
}

// Each named row of the file and the folder, double-clicked and saved.
TEST_P(SambaSave, DoubleClickSavesWhatTheServerServes)
{
    SharedFiles files(GetParam());
    testsupport::ScratchDir out(testsupport::PlainTestParent());
    app::TADSForm form;
    form.Show();
    for (const std::string item : {"f.txt", "d"}) {
        ASSERT_TRUE(td::Drop(form, {files.U16(item)}));
        for (const faults::SavedRow& saved : faults::SaveEachNamedRow(form, item, out.path())) {
            SCOPED_TRACE(saved.name);
            const std::string served = files.Get(item, saved.name);
            // Two comparisons in a chain: Velmora's saved bytes against the server's, then the
            // server's against what was put. A failure thus tells whether the saving or the
            // storing went wrong.
            EXPECT_EQ(saved.bytes, served);
            EXPECT_EQ(served, WrittenBytes(item, saved.name));
            // The row index refers to the item dropped last, so this check has to come before the
            // next drop.
            EXPECT_EQ(static_cast<std::int64_t>(served.size()), form.StreamSizes().at(saved.row));
        }
    }
    // The loop would pass with no saved rows at all; this demands exactly the expected files, none
    // missing and none extra.
    EXPECT_EQ(Entries(out.path()), SavedFileNames());
}

INSTANTIATE_TEST_SUITE_P(Shares, SambaSave, ::testing::Values(sambatest::TypedShare, sambatest::UntypedShare),
                         [](const auto& test) { return std::string(test.param); });

} // namespace
