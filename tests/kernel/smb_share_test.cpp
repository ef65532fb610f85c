// A share of the suite's own Samba server mounted by the kernel's SMB
// client, as cifs with the default options, with nomapposix,noserverino and
// with nomapposix alone, and as smb3 with the default options and with
// nomapposix,noserverino: streams written by smbclient as a Windows client
// writes them are listed after the main stream in the server's order by
// both strategies and in the window; a stream is saved byte for byte where
// the mount passes ':' to the server and keeps inode numbers of its own,
// and refused with the options to use elsewhere; a file without streams
// gets no note, and one whose list of streams is longer than the client
// takes gets the note that says so; files are created and read in the
// share's folders as in local ones.
#include <algorithm>
#include <map>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "app/adsf.h"
#include "app/testdata.h"
#include "dialogs/savename.h"
#include "platform/forms/test_driver.h"
#include "platform/runtime/exceptions.h"
#include "platform/wide.h"
#include "tests/faults/copy_run.h"
#include "tests/faults/fault_support.h"
#include "tests/faults/window_user.h"
#include "tests/kernel/kernel_mounts.h"
#include "tests/samba/samba_server.h"
#include "tests/support/forms_support.h"
#include "tests/support/stream_binding.h"
#include "tests/support/test_data_bytes.h"
#include "tests/support/test_volume.h"

namespace fs = std::filesystem;

namespace {

namespace td = forms::testdriver;
using faults::Listed;

const std::string MainBytes = "main";
const std::string ZoneBytes = "[ZoneTransfer]\r\nZoneId=3\r\n"; // 26 bytes
const std::string BinaryBytes = faults::Pattern(1000);
const std::string FolderBytes = "the folder's own stream";

struct WrittenStream {
    std::string item;
    std::string name;
    const std::string* bytes;
};

const std::vector<WrittenStream>& WrittenStreams()
{
    static const std::vector<WrittenStream> streams{
        {"f.txt", "Zone.Identifier", &ZoneBytes},
        {"f.txt", "binary", &BinaryBytes},
        {"d", "ADS on Folder", &FolderBytes},
    };
    return streams;
}

std::string WrittenBytes(const std::string& item, const std::string& name)
{
    for (const auto& stream : WrittenStreams())
        if (stream.item == item && stream.name == name)
            return *stream.bytes;
    return "(not written)";
}

// The stream names of many.txt: 40 of 230 characters, about 20 KiB listed,
// more than the client takes (15,360 bytes with its default buffer).
std::vector<std::string> ManyStreamNames()
{
    std::vector<std::string> names;
    for (int i = 10; i < 50; ++i)
        names.push_back("s" + std::to_string(i) + std::string(227, 'n'));
    return names;
}

// One folder of the share for the whole program, seen through each mount:
// smbclient is slow to start in the test machine, and the server serves
// the same folder to all of them. It holds f.txt with two streams, the
// folder d with one, plain.txt with none and many.txt with the streams of
// ManyStreamNames, written by smbclient. The tests only read it.
class ShareFolder {
public:
    // The folder is made through `mount`, the first mount a test asks for.
    explicit ShareFolder(const char* mount)
        : folder_(kerneltest::MountRoot(mount)), local_(testsupport::PlainTestParent())
    {
        std::string commands = "cd \"" + Remote() + "\"";
        int sources = 0;
        auto put = [&](const std::string& bytes, const std::string& target) {
            const fs::path source = local_.path() / ("source-" + std::to_string(sources++));
            testsupport::WriteBytes(source, bytes);
            commands += "; put \"" + source.string() + "\" \"" + target + "\"";
        };
        put(MainBytes, "f.txt");
        commands += "; mkdir d";
        for (const auto& stream : WrittenStreams())
            put(*stream.bytes, stream.item + ":" + stream.name);
        put(MainBytes, "plain.txt");
        put(MainBytes, "many.txt");
        for (const auto& name : ManyStreamNames())
            put("x", "many.txt:" + name);
        const auto run = sambatest::Smbclient(sambatest::TypedShare, commands);
        EXPECT_EQ(run.status, 0) << run.output;
    }

    // The item as the mount named by `mount` shows it.
    fs::path Path(const char* mount, const std::string& item) const
    {
        return kerneltest::MountRoot(mount) / folder_.path().filename() / item;
    }
    std::u16string U16(const char* mount, const std::string& item) const
    {
        return testsupport::U16(Path(mount, item));
    }
    std::string Remote(const std::string& item = "") const
    {
        const std::string folder = folder_.path().filename().string();
        return item.empty() ? folder : folder + "\\" + item;
    }

    // The rows a listing must give: the main stream's first (a file's),
    // then the named streams in the order the server lists them.
    const std::vector<Listed>& ExpectedRows(const std::string& item)
    {
        auto& rows = expected_[item];
        if (!rows.empty())
            return rows;
        const auto served = sambatest::AllInfo(sambatest::TypedShare, Remote(item));
        for (const auto& stream : served)
            if (stream.name == u"::$DATA")
                rows.push_back(stream);
        for (const auto& stream : served)
            if (stream.name != u"::$DATA")
                rows.push_back(stream);
        return rows;
    }

private:
    testsupport::ScratchDir folder_;
    testsupport::ScratchDir local_;
    std::map<std::string, std::vector<Listed>> expected_;
};

ShareFolder& SharedFolder(const char* mount)
{
    static ShareFolder folder(mount);
    return folder;
}

// What the test wrote, as rows, in no particular order: the sizes are the
// true ones whatever the server says.
std::vector<Listed> WrittenRows(const std::string& item)
{
    std::vector<Listed> rows;
    if (item != "d")
        rows.push_back({u"::$DATA", static_cast<std::int64_t>(MainBytes.size())});
    for (const auto& stream : WrittenStreams())
        if (stream.item == item)
            rows.push_back({u":" + platform::FromUtf8(stream.name) + u":$DATA",
                            static_cast<std::int64_t>(stream.bytes->size())});
    return rows;
}

std::vector<Listed> Sorted(std::vector<Listed> rows)
{
    std::sort(rows.begin(), rows.end(),
              [](const Listed& a, const Listed& b) { return std::tie(a.name, a.size) < std::tie(b.name, b.size); });
    return rows;
}

std::vector<Listed> WindowRows(const app::TADSForm& form)
{
    std::vector<Listed> rows;
    for (std::size_t i = 0; i < form.StreamNames().size(); ++i)
        rows.push_back({form.StreamNames()[i], form.StreamSizes().at(i)});
    return rows;
}

std::size_t Occurrences(const std::string& text, const std::string& word)
{
    std::size_t count = 0;
    for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size()))
        ++count;
    return count;
}

// Only nomapposix with noserverino reaches the streams: by default ':' is
// mapped, and with the server's inode numbers a stream is read as its file.
bool CannotReachStreams(const char* mount)
{
    return std::string(mount) != kerneltest::SmbNoMapPosix && std::string(mount) != kerneltest::Smb3NoMapPosix;
}

// The items with rows to compare with the server's: every one but many.txt,
// whose list the client cannot take.
const std::vector<std::string> ListedItems{"f.txt", "d", "plain.txt"};

bool HasNamedStreams(const std::string& item) { return item != "plain.txt"; }

constexpr const char* NeededOptions = "nomapposix,noserverino";

const std::u16string ListTooLongStatus = u"ok! \u2013 the server's list of named streams is longer than this client "
                                         u"takes; load the cifs module with CIFSMaxBufSize=130048";

std::string MountName(const ::testing::TestParamInfo<const char*>& info)
{
    return kerneltest::ShortName(info.param);
}

const auto SmbMounts = ::testing::Values(kerneltest::SmbDefault, kerneltest::SmbNoMapPosix, kerneltest::SmbServerIno,
                                         kerneltest::Smb3Default, kerneltest::Smb3NoMapPosix);

using MountAndStrategy = std::tuple<const char*, bool>;

class SmbListing : public ::testing::TestWithParam<MountAndStrategy> {
protected:
    void SetUp() override
    {
        REQUIRE_SAMBA();
        REQUIRE_KERNEL_MOUNT(Mount());
    }
    const char* Mount() const { return std::get<0>(GetParam()); }
    bool BackupWalk() const { return std::get<1>(GetParam()); }
};

TEST_P(SmbListing, MainStreamThenTheServersStreamsWithTrueSizes)
{
    testsupport::StreamFunctionsBound bound;
    ShareFolder& folder = SharedFolder(Mount());
    for (const std::string& item : ListedItems) {
        SCOPED_TRACE(item);
        const auto listing = faults::ListAll(folder.U16(Mount(), item), BackupWalk());
        EXPECT_EQ(listing.streams, folder.ExpectedRows(item));
        EXPECT_EQ(Sorted(listing.streams), Sorted(WrittenRows(item)));
        EXPECT_EQ(listing.lastError, static_cast<DWORD>(ERROR_HANDLE_EOF));
    }
}

TEST_P(SmbListing, WindowShowsTheRowsAndSaysOnceWhatTheMountNeeds)
{
    testsupport::StreamFunctionsBound bound;
    ShareFolder& folder = SharedFolder(Mount());
    app::TADSForm form;
    testsupport::SetChecked(testsupport::Get<forms::TCheckBox>(form, u"UseAPICBox"), !BackupWalk());
    for (const std::string& item : ListedItems) {
        SCOPED_TRACE(item);
        ASSERT_TRUE(td::Drop(form, {folder.U16(Mount(), item)}));
        EXPECT_EQ(WindowRows(form), folder.ExpectedRows(item));
        const std::string status = platform::ToUtf8(td::StatusText(testsupport::Get<forms::TStatusBar>(form, u"StsBar")));
        if (CannotReachStreams(Mount()) && HasNamedStreams(item))
            EXPECT_EQ(Occurrences(status, NeededOptions), 1u) << status;
        else
            EXPECT_EQ(status, "ok!") << "nothing is out of reach";
    }
}

// A list of streams longer than the client takes: the main stream alone,
// and a note that says how to make the client take it.
TEST_P(SmbListing, AListLongerThanTheClientTakesIsNamedInTheNote)
{
    testsupport::StreamFunctionsBound bound;
    ShareFolder& folder = SharedFolder(Mount());
    ASSERT_EQ(folder.ExpectedRows("many.txt").size(), ManyStreamNames().size() + 1) << "the server lists them all";
    app::TADSForm form;
    testsupport::SetChecked(testsupport::Get<forms::TCheckBox>(form, u"UseAPICBox"), !BackupWalk());
    ASSERT_TRUE(td::Drop(form, {folder.U16(Mount(), "many.txt")}));
    EXPECT_EQ(WindowRows(form), (std::vector<Listed>{{u"::$DATA", static_cast<std::int64_t>(MainBytes.size())}}));
    EXPECT_EQ(td::StatusText(testsupport::Get<forms::TStatusBar>(form, u"StsBar")), ListTooLongStatus);
}

INSTANTIATE_TEST_SUITE_P(Mounts, SmbListing, ::testing::Combine(SmbMounts, ::testing::Bool()),
                         [](const auto& test) {
                             return kerneltest::ShortName(std::get<0>(test.param))
                                 + (std::get<1>(test.param) ? "_backup_walk" : "_find_stream");
                         });

class SmbWindow : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        REQUIRE_SAMBA();
        REQUIRE_KERNEL_MOUNT(GetParam());
        faults::WarmUpWindows();
    }
    testsupport::StreamFunctionsBound bound_;
};

// Every named row of the file and the folder double-clicked and saved:
// the server's bytes where ':' reaches it; elsewhere a report that names
// the option and nothing saved.
TEST_P(SmbWindow, DoubleClickSavesEveryByteOrSaysWhichOptionToUse)
{
    ShareFolder& folder = SharedFolder(GetParam());
    testsupport::ScratchDir out(testsupport::PlainTestParent());
    app::TADSForm form;
    form.Show();
    for (const std::string item : {"f.txt", "d"}) {
        SCOPED_TRACE(item);
        ASSERT_TRUE(td::Drop(form, {folder.U16(GetParam(), item)}));
        ASSERT_EQ(WindowRows(form), folder.ExpectedRows(item)) << "every stream has its row to save";
        if (!CannotReachStreams(GetParam())) {
            const auto saved = faults::SaveEachNamedRow(form, item, out.path());
            EXPECT_EQ(saved.size(), item == "d" ? 1u : 2u);
            for (const faults::SavedRow& row : saved) {
                SCOPED_TRACE(row.name);
                EXPECT_EQ(row.bytes, WrittenBytes(item, row.name));
                EXPECT_EQ(static_cast<std::int64_t>(row.bytes.size()), form.StreamSizes().at(row.row));
            }
            continue;
        }
        const auto names = form.StreamNames();
        for (std::size_t row = item == "d" ? 0 : 1; row < names.size(); ++row) {
            SCOPED_TRACE(platform::ToUtf8(names[row]));
            const faults::UserRun run = faults::SaveRowThroughWindow(form, static_cast<int>(row), out.path());
            EXPECT_NE(run.report.find(NeededOptions), std::string::npos) << run.report;
            EXPECT_NE(run.buttonAtClose, u"&Ok");
            const fs::path file = out.path() / platform::ToUtf8(dialogs::ProposedSaveName(platform::FromUtf8(item) + names[row]));
            const std::string name = platform::ToUtf8(names[row].substr(1, names[row].size() - 7));
            EXPECT_TRUE(!fs::exists(file) || testsupport::ReadBytes(file) != WrittenBytes(item, name))
                << "the stream's bytes cannot have been read through this mount";
        }
    }
}

// A stream of a local file saved into a folder of the share, as the
// progress copier creates its file: write access, no sharing.
TEST_P(SmbWindow, SavingIntoAShareFolderWritesEveryByte)
{
    testsupport::ScratchDir local(testsupport::PlainTestParent());
    testsupport::ScratchDir folder(kerneltest::MountRoot(GetParam()));
    const std::string bytes = faults::Pattern(300000);
    const fs::path source = local.path("local.bin");
    testsupport::WriteBytes(source, bytes);
    const fs::path saved = folder.path("saved.bin");

    const faults::CopyRun run = faults::RunCopy(testsupport::U16(source), testsupport::U16(saved),
                                                static_cast<std::int64_t>(bytes.size()));

    EXPECT_TRUE(run.report.empty()) << run.report;
    EXPECT_EQ(run.buttonAtClose, "&Ok");
    EXPECT_EQ(run.modalResult, 1);
    EXPECT_EQ(run.barAtClose, 100);
    EXPECT_EQ(testsupport::ReadBytes(saved), bytes);
}

std::vector<std::string> Entries(const fs::path& dir)
{
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(dir))
        entries.push_back(entry.path().filename().string());
    std::sort(entries.begin(), entries.end());
    return entries;
}

// The test data button in a share folder behaves as on a local Linux file
// system: as on ntfs-3g, every stream written byte for byte (only where
// the mount passes ':' to the server), or as on a file system without
// streams, the main stream written and the first named stream stopping it
// with a report; never a file named after a stream.
TEST_P(SmbWindow, TestDataIsWrittenOrStopsAtTheFirstStream)
{
    testsupport::ScratchDir folder(kerneltest::MountRoot(GetParam()));
    const fs::path& dir = folder.path();
    testsupport::InDirectory here(dir);
    std::string failure;
    try {
        app::WriteTestDataSet();
    } catch (const runtime::EFCreateError& error) {
        failure = error.what();
    }
    EXPECT_EQ(testsupport::ReadBytes(dir / "velmora.txt"), testsupport::BomLe("ABCDEFG"));
    if (CannotReachStreams(GetParam()) || !failure.empty()) {
        const std::string head = "Cannot create file \"" + (dir / "velmora.txt:ZZZ").string() + "\". ";
        EXPECT_EQ(failure.substr(0, head.size()), head);
        EXPECT_EQ(Entries(dir), std::vector<std::string>{"velmora.txt"});
        return;
    }
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"velmora", "velmora.txt"}));
    EXPECT_EQ(testsupport::ReadBytes(dir / "velmora.txt:ZZZ"), testsupport::BomLe(std::string(17, 'Z')));
    EXPECT_EQ(testsupport::ReadBytes(dir / "velmora.txt:binary"), testsupport::BinaryStreamBytes());
    EXPECT_EQ(testsupport::ReadBytes(dir / u8"velmora.txt:\u96F2\u6D77\u77F3\u706F"), testsupport::HaikuStreamBytes());
    EXPECT_EQ(testsupport::ReadBytes(dir / "velmora:ADS on Folder"), testsupport::BomLe("ADS on Folder Data"));
}

TEST_P(SmbWindow, OpeningAShareFileForReadingWithNoSharingWorks)
{
    const std::u16string path = SharedFolder(GetParam()).U16(GetParam(), "f.txt");
    HANDLE file = CreateFileW(platform::Wide(path), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
    EXPECT_EQ(testsupport::ReadRest(file), MainBytes);
    CloseHandle(file);
}

INSTANTIATE_TEST_SUITE_P(Mounts, SmbWindow, SmbMounts, MountName);

} // namespace
