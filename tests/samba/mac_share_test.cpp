// Streams a Mac client writes to a Samba share (vfs objects = catia fruit
// streams_xattr), written here by smbclient to each of the six shares of
// fruit's settings, and read by Velmora from the share's folder on this
// machine: AFP_AfpInfo and AFP_Resource wherever the server keeps them,
// beside ordinary named streams. The rows of both strategies and of the
// window are the streams the server lists (allinfo), in its order; a saved
// stream holds the bytes it serves (get). AppleDouble files "._name" that
// the server cannot read give the rows it gives and a note.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "app/adsf.h"
#include "platform/forms/test_driver.h"
#include "platform/win32.h"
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

const std::string MainBytes = "main of f, 22 bytes..\n";

std::string FinderInfo()
{
    return std::string("TEXTttxt\x01\x00", 10) + std::string(21, '\0') + "\x07";
}

// An AfpInfo as a Mac writes it: "AFP\0", version 1.0, a backup time and
// ProDOS info the server keeps only where it stores the stream whole.
std::string AfpInfo(const std::string& finderInfo)
{
    return std::string("AFP\0\0\0\1\0\0\0\0\0\x12\x34\x56\x78", 16) + finderInfo + "\1\2\3\4\5\6"
        + std::string(6, '\0');
}

struct MacStream {
    std::string item;
    std::string name;
    std::string bytes;
};

// What smbclient writes: f.txt with both Mac streams and ordinary ones, g.txt
// with a Windows client's stream, h.txt with Finder info of zeros (which the
// server does not list), the folder d with Finder info, an ordinary stream
// and a resource fork.
const std::vector<MacStream>& Written()
{
    static const std::vector<MacStream> streams{
        {"f.txt", "AFP_AfpInfo", AfpInfo(FinderInfo())},
        {"f.txt", "AFP_Resource", faults::Pattern(300)},
        {"f.txt", "com.apple.quarantine", "0083;5f5e1000;Safari;12345678-1234-1234-1234-123456789abc"},
        {"f.txt", "com.apple.lastuseddate#PS", "\x10\x20\x30\x40\x50\x60\x70\x80\0\0\0\0\0\0\0\0"},
        {"f.txt", "empty", ""},
        {"g.txt", "Zone.Identifier", "[ZoneTransfer]\r\nZoneId=3\r\n"},
        {"h.txt", "AFP_AfpInfo", AfpInfo(std::string(32, '\0'))},
        {"d", "AFP_AfpInfo", AfpInfo(FinderInfo())},
        {"d", "com.apple.quarantine", "0083;5f5e1000;Finder;"},
        {"d", "AFP_Resource", faults::Pattern(40)},
    };
    return streams;
}

// A folder of a Mac share for one test, a local folder beside it, and the
// items above written by smbclient.
class MacFiles {
public:
    explicit MacFiles(const std::string& share)
        : share_(share), remote_(sambatest::MacShareRoot(share)), local_(testsupport::PlainTestParent())
    {
        std::string commands = "cd \"" + Remote() + "\"; mkdir d";
        for (const std::string file : {"f.txt", "g.txt", "h.txt"})
            commands += "; put \"" + Source(MainBytes) + "\" " + file;
        // One smbclient run: a put the share refuses (a resource fork where
        // fruit:resource = xattr) fails alone.
        for (const auto& stream : Written())
            commands += "; put \"" + Source(stream.bytes) + "\" \"" + stream.item + ":" + stream.name + "\"";
        sambatest::Smbclient(share_, commands);
    }

    fs::path Path(const std::string& item) const { return remote_.path() / item; }
    std::u16string U16(const std::string& item) const { return testsupport::U16(Path(item)); }
    std::string Remote(const std::string& item = "") const
    {
        const std::string folder = remote_.path().filename().string();
        return item.empty() ? folder : folder + "\\" + item;
    }

    // The rows the server's list gives: the main stream first, then its
    // named streams in its order.
    std::vector<Listed> ServerRows(const std::string& item) const
    {
        std::vector<Listed> rows, named;
        for (const Listed& stream : sambatest::AllInfo(share_, Remote(item)))
            (stream.name == u"::$DATA" ? rows : named).push_back(stream);
        rows.insert(rows.end(), named.begin(), named.end());
        return rows;
    }

    std::string Get(const std::string& item, const std::string& name)
    {
        const fs::path out = local_.path() / ("got-" + std::to_string(files_++));
        const auto run = sambatest::Smbclient(share_, "get \"" + Remote(item) + ":" + name + "\" \"" + out.string() + "\"");
        EXPECT_EQ(run.status, 0) << run.output;
        return testsupport::ReadBytes(out);
    }

private:
    std::string Source(const std::string& bytes)
    {
        const fs::path source = local_.path() / ("source-" + std::to_string(files_++));
        testsupport::WriteBytes(source, bytes);
        return source.string();
    }

    std::string share_;
    testsupport::ScratchDir remote_;
    testsupport::ScratchDir local_;
    int files_ = 0;
};

bool Lists(const std::vector<Listed>& rows, const std::u16string& name)
{
    return std::any_of(rows.begin(), rows.end(), [&](const Listed& row) { return row.name == name; });
}

std::vector<Listed> WindowRows(app::TADSForm& form)
{
    std::vector<Listed> rows;
    for (std::size_t i = 0; i < form.StreamNames().size(); ++i)
        rows.push_back({form.StreamNames()[i], form.StreamSizes().at(i)});
    return rows;
}

std::u16string Status(app::TADSForm& form)
{
    return td::StatusText(testsupport::Get<forms::TStatusBar>(form, u"StsBar"));
}

std::string ShareName(const std::string& share)
{
    std::string name = share;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

using ShareAndStrategy = std::tuple<std::string, bool>;

class MacStreams : public ::testing::TestWithParam<ShareAndStrategy> {
protected:
    void SetUp() override { REQUIRE_SAMBA(); }
    const std::string& Share() const { return std::get<0>(GetParam()); }
    bool BackupWalk() const { return std::get<1>(GetParam()); }
};

TEST_P(MacStreams, EnumerationListsWhatTheServerLists)
{
    MacFiles files(Share());
    const bool resourceKept = !Share().ends_with("-xattr"); // fruit refuses one on Linux there
    for (const std::string item : {"f.txt", "g.txt", "h.txt", "d"}) {
        SCOPED_TRACE(item);
        const auto served = files.ServerRows(item);
        if (item == "f.txt") {
            ASSERT_TRUE(Lists(served, u":AFP_AfpInfo:$DATA"));
            ASSERT_EQ(Lists(served, u":AFP_Resource:$DATA"), resourceKept);
        }
        if (item == "h.txt") {
            ASSERT_FALSE(Lists(served, u":AFP_AfpInfo:$DATA")) << "Finder info of zeros is not listed";
        }

        const auto listing = faults::ListAll(files.U16(item), BackupWalk());

        EXPECT_EQ(listing.streams, served);
        EXPECT_EQ(listing.lastError, static_cast<DWORD>(ERROR_HANDLE_EOF));
    }
}

TEST_P(MacStreams, WindowAfterADropShowsWhatTheServerLists)
{
    testsupport::StreamFunctionsBound bound;
    MacFiles files(Share());
    app::TADSForm form;
    testsupport::SetChecked(testsupport::Get<forms::TCheckBox>(form, u"UseAPICBox"), !BackupWalk());
    for (const std::string item : {"f.txt", "d"}) {
        SCOPED_TRACE(item);
        ASSERT_TRUE(td::Drop(form, {files.U16(item)}));
        EXPECT_EQ(WindowRows(form), files.ServerRows(item));
        EXPECT_EQ(Status(form), u"ok!");
    }
}

INSTANTIATE_TEST_SUITE_P(Shares, MacStreams, ::testing::Combine(::testing::ValuesIn(sambatest::MacShares()), ::testing::Bool()),
                         [](const auto& test) {
                             return ShareName(std::get<0>(test.param))
                                 + (std::get<1>(test.param) ? "_backup_walk" : "_find_stream");
                         });

class MacSave : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        REQUIRE_SAMBA();
        faults::WarmUpWindows();
    }
    testsupport::StreamFunctionsBound bound_;
};

TEST_P(MacSave, DoubleClickSavesWhatTheServerServes)
{
    MacFiles files(GetParam());
    testsupport::ScratchDir out(testsupport::PlainTestParent());
    app::TADSForm form;
    form.Show();
    for (const std::string item : {"f.txt", "d"}) {
        ASSERT_TRUE(td::Drop(form, {files.U16(item)}));
        const auto saved = faults::SaveEachNamedRow(form, item, out.path());
        EXPECT_EQ(saved.size(), files.ServerRows(item).size() - (item == "d" ? 0 : 1));
        for (const faults::SavedRow& row : saved) {
            SCOPED_TRACE(item + ":" + row.name);
            EXPECT_EQ(row.bytes, files.Get(item, row.name));
            EXPECT_EQ(static_cast<std::int64_t>(row.bytes.size()), form.StreamSizes().at(row.row));
        }
    }
}

// The Mac streams are read only, as the store's are.
TEST_P(MacSave, WritingAMacStreamFails)
{
    MacFiles files(GetParam());
    for (const std::string name : {"AFP_AfpInfo", "AFP_Resource", "com.apple.quarantine", "new"}) {
        for (const DWORD disposition : {OPEN_EXISTING, OPEN_ALWAYS, CREATE_ALWAYS}) {
            SCOPED_TRACE(name + " " + std::to_string(disposition));
            const HANDLE h = CreateFileW(testsupport::U16(files.Path("f.txt").string() + ":" + name).c_str(),
                                         GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
            EXPECT_EQ(h, INVALID_HANDLE_VALUE);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
            if (h != INVALID_HANDLE_VALUE)
                CloseHandle(h);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shares, MacSave, ::testing::ValuesIn(sambatest::MacShares()),
                         [](const auto& test) { return ShareName(test.param); });

// fruit's defaults: the resource fork in "._f.txt".
class MacAppleDouble : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        REQUIRE_SAMBA();
        faults::WarmUpWindows();
    }
    bool BackupWalk() const { return GetParam(); }
    testsupport::StreamFunctionsBound bound_;
};

TEST_P(MacAppleDouble, TheAppleDoubleFileDroppedItselfIsAnOrdinaryFile)
{
    MacFiles files("mac-netatalk-file");
    const fs::path sidecar = files.Path("._f.txt");
    ASSERT_TRUE(fs::is_regular_file(sidecar)) << "the server keeps the resource fork there";
    fs::copy_file(sidecar, files.Path("._._f.txt")); // never taken as its own AppleDouble file

    const auto listing = faults::ListAll(testsupport::U16(sidecar), BackupWalk());

    EXPECT_EQ(listing.streams, (std::vector<Listed>{{u"::$DATA", static_cast<std::int64_t>(fs::file_size(sidecar))}}));
}

// AppleDouble files the server cannot read, or reads cut short: the rows it
// lists, the bytes it serves, and what the status says.
TEST_P(MacAppleDouble, AnAppleDoubleFileTheServerCannotReadGivesWhatItServesAndANote)
{
    const std::u16string notRead = u"ok! \u2013 AFP_Resource not listed: \"._f.txt\" is no AppleDouble file the server reads";
    const struct {
        const char* what;
        std::function<void(const fs::path&)> spoil;
        std::u16string status;
    } cases[] = {
        {"cut short", [](const fs::path& p) { fs::resize_file(p, 300); }, u"ok!"},
        {"its magic changed",
         [](const fs::path& p) {
             std::string bytes = testsupport::ReadBytes(p);
             bytes[3] = 0x08;
             testsupport::WriteBytes(p, bytes);
         },
         notRead},
        {"its header cut off", [](const fs::path& p) { fs::resize_file(p, 30); }, notRead},
        {"a folder",
         [](const fs::path& p) {
             fs::remove(p);
             fs::create_directory(p);
         },
         notRead},
        {"a link to another's",
         [](const fs::path& p) {
             fs::remove(p);
             fs::create_symlink("._g.txt", p);
             testsupport::WriteBytes(p.parent_path() / "._g.txt", testsupport::ReadBytes(p.parent_path() / "._d"));
         },
         u"ok!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MacFiles files("mac-netatalk-file");
        c.spoil(files.Path("._f.txt"));
        const auto served = files.ServerRows("f.txt");
        EXPECT_TRUE(Lists(served, u":AFP_AfpInfo:$DATA"));

        EXPECT_EQ(faults::ListAll(files.U16("f.txt"), BackupWalk()).streams, served);

        app::TADSForm form;
        testsupport::SetChecked(testsupport::Get<forms::TCheckBox>(form, u"UseAPICBox"), !BackupWalk());
        form.Show();
        ASSERT_TRUE(td::Drop(form, {files.U16("f.txt")}));
        EXPECT_EQ(Status(form), c.status);
        testsupport::ScratchDir out(testsupport::PlainTestParent());
        for (const faults::SavedRow& row : faults::SaveEachNamedRow(form, "f.txt", out.path()))
            EXPECT_EQ(row.bytes, files.Get("f.txt", row.name)) << row.name;
    }
}

TEST_P(MacAppleDouble, MetadataTheServerCannotReadGivesWhatItServesAndANote)
{
    MacFiles files("mac-netatalk-file");
    const fs::path file = files.Path("f.txt");
    std::string value(512, '\0');
    const ssize_t got = ::getxattr(file.c_str(), "user.org.netatalk.Metadata", value.data(), value.size());
    ASSERT_EQ(got, 402) << "the server keeps the Finder info there";
    ASSERT_EQ(::setxattr(file.c_str(), "user.org.netatalk.Metadata", value.data(), 300, 0), 0);

    // Velmora first: the server removes an attribute it cannot read.
    const auto listing = faults::ListAll(files.U16("f.txt"), BackupWalk());
    app::TADSForm form;
    testsupport::SetChecked(testsupport::Get<forms::TCheckBox>(form, u"UseAPICBox"), !BackupWalk());
    ASSERT_TRUE(td::Drop(form, {files.U16("f.txt")}));

    const auto served = files.ServerRows("f.txt");
    ASSERT_FALSE(Lists(served, u":AFP_AfpInfo:$DATA"));
    EXPECT_EQ(listing.streams, served);
    EXPECT_EQ(Status(form),
              u"ok! \u2013 AFP_AfpInfo not listed: user.org.netatalk.Metadata holds no AppleDouble header the server "
              u"reads");
}

// Attributes a client of another share's settings, or another program,
// left: each listed as the server of these settings lists it.
TEST_P(MacAppleDouble, StreamsTheServerLeavesOutAreLeftOut)
{
    const std::string afpInfo = AfpInfo(FinderInfo());
    const struct {
        const char* share;
        const char* what;
        std::vector<std::pair<std::string, std::string>> attributes;
        std::string item = "g.txt";
    } cases[] = {
        {"mac-stream-stream", "AfpInfo of 59 bytes", {{"user.DosStream.AFP_AfpInfo:$DATA", afpInfo.substr(0, 59) + '\0'}}},
        {"mac-stream-stream", "AfpInfo of 62 bytes", {{"user.DosStream.AFP_AfpInfo:$DATA", afpInfo + "xx" + '\0'}}},
        {"mac-stream-stream", "AfpInfo of zeros", {{"user.DosStream.AFP_AfpInfo:$DATA", AfpInfo(std::string(32, '\0')) + '\0'}}},
        {"mac-stream-stream", "an empty resource fork", {{"user.DosStream.AFP_Resource:$DATA", std::string(1, '\0')}}},
        {"mac-netatalk-file",
         "the stream forms beside the server's own",
         {{"user.DosStream.AFP_AfpInfo:$DATA", afpInfo + '\0'},
          {"user.DosStream.AFP_Resource:$DATA", faults::Pattern(20) + '\0'}},
         "f.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.share) + ": " + c.what);
        MacFiles files(c.share);
        for (const auto& [name, value] : c.attributes)
            ASSERT_EQ(::setxattr(files.Path(c.item).c_str(), name.c_str(), value.data(), value.size(), 0), 0);

        const auto listing = faults::ListAll(files.U16(c.item), BackupWalk()); // first: the server may mend them

        EXPECT_EQ(listing.streams, files.ServerRows(c.item));
    }
}

// Finder info of zeros in the server's own metadata: no row, as the
// server lists none; a double-click on the others still saves them.
TEST_P(MacAppleDouble, FinderInfoOfZerosIsNotListed)
{
    MacFiles files("mac-netatalk-file");
    const fs::path file = files.Path("f.txt");
    std::string value(402, '\0');
    ASSERT_EQ(::getxattr(file.c_str(), "user.org.netatalk.Metadata", value.data(), value.size()), 402);
    const std::size_t finderInfo = value.find("TEXTttxt");
    ASSERT_NE(finderInfo, std::string::npos);
    value.replace(finderInfo, 32, std::string(32, '\0'));
    ASSERT_EQ(::setxattr(file.c_str(), "user.org.netatalk.Metadata", value.data(), value.size(), 0), 0);

    const auto listing = faults::ListAll(files.U16("f.txt"), BackupWalk());

    const auto served = files.ServerRows("f.txt");
    ASSERT_FALSE(Lists(served, u":AFP_AfpInfo:$DATA"));
    ASSERT_TRUE(Lists(served, u":AFP_Resource:$DATA"));
    EXPECT_EQ(listing.streams, served);
}

INSTANTIATE_TEST_SUITE_P(Strategies, MacAppleDouble, ::testing::Bool(),
                         [](const auto& test) { return std::string(test.param ? "backup_walk" : "find_stream"); });

} // namespace
