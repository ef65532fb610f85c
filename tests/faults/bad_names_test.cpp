// Names that are hard to carry: stream names with control characters (as
// Windows gives some of its own, "\x05SummaryInformation"), with characters
// outside the Basic Multilingual Plane, of exactly 255 UTF-16 units, with
// a colon of their own; a Linux file name holding a colon on a file system
// without named streams; a Linux file name that is not UTF-8, beside one
// that looks like it. Each is listed and shown as it is, saved byte for byte
// under its own bytes where it can be, and refused with a clear report
// where not.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include "app/adsf.h"
#include "dialogs/savename.h"
#include "streams/ADSUtils.h"
#include "tests/faults/copy_run.h"
#include "tests/faults/fault_support.h"
#include "tests/faults/process_usage.h"
#include "tests/faults/window_user.h"
#include "platform/forms/test_driver.h"
#include "tests/support/forms_support.h"
#include "tests/support/save_dialogs.h"
#include "tests/support/test_volume.h"
#include "tests/support/stream_binding.h"

namespace fs = std::filesystem;

namespace {

std::u16string Target(const app::TADSForm& form)
{
    return forms::testdriver::Caption(testsupport::Get<forms::TLabel>(form, u"TrgLB"));
}

using faults::CopyRun;
using faults::Listed;
using faults::U16;

const std::u16string Astral = u"\U0001F600"; // two UTF-16 units
const std::string AstralBytes = "\xF0\x9F\x98\x80";

template <typename Text>
Text Repeat(const Text& text, std::size_t times)
{
    Text out;
    for (std::size_t i = 0; i < times; ++i)
        out += text;
    return out;
}

struct NameCase {
    const char* label;
    std::u16string name;
    std::string bytes;       // the name as ntfs-3g takes it from Linux: UTF-8
    std::u16string shown;    // as the rows show it
    bool proposalFits;       // "f.txt." and the name within 255 units and bytes
    std::u16string proposed; // what the proposal keeps of the name: no controls
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << c.label; }

class HardStreamName : public ::testing::TestWithParam<std::tuple<NameCase, bool>> {
protected:
    void SetUp() override
    {
        REQUIRE_NTFS();
        faults::WarmUpWindows();
    }
};

TEST_P(HardStreamName, IsListedExactlyAndSavedByteForByte)
{
    const auto& [c, backupWalk] = GetParam();
    testsupport::ScratchDir dir(testsupport::NtfsTestParent());
    testsupport::ScratchDir out(testsupport::PlainTestParent());
    const std::string bytes = faults::Pattern(20000);
    testsupport::WriteBytes(dir.path() / "f.txt", "main");
    testsupport::WriteBytes(dir.path() / ("f.txt:" + c.bytes), bytes);
    const std::u16string streamName = u":" + c.name + u":$DATA";

    const auto listing = faults::ListAll(dir.u16("f.txt"), backupWalk);

    EXPECT_EQ(listing.streams, (std::vector<Listed>{{u"::$DATA", 4}, {streamName, 20000}}));
    EXPECT_EQ(listing.lastError, static_cast<DWORD>(ERROR_HANDLE_EOF));

    testsupport::StreamFunctionsBound bound;
    app::TADSForm form;
    testsupport::SetChecked(testsupport::Get<forms::TCheckBox>(form, u"UseAPICBox"), !backupWalk);
    ASSERT_TRUE(forms::testdriver::Drop(form, {dir.u16("f.txt")}));
    EXPECT_EQ(forms::testdriver::Rows(testsupport::Get<forms::TListBox>(form, u"ADSLBox")),
              (std::vector<std::u16string>{u"name=<::$DATA>, size=4", u"name=<:" + c.shown + u":$DATA>, size=20000"}));

    const std::u16string proposal = dialogs::ProposedSaveName(u"f.txt" + streamName);
    EXPECT_EQ(proposal, u"f.txt." + c.proposed);
    const std::u16string source = dir.u16("f.txt") + streamName;
    const std::u16string proposed = out.u16("") + proposal;
    const CopyRun run = faults::RunCopy(source, proposed, 20000);
    if (c.proposalFits) {
        EXPECT_TRUE(run.report.empty()) << run.report;
        EXPECT_EQ(run.buttonAtClose, "&Ok");
        EXPECT_EQ(testsupport::ReadBytes(platform::ToUtf8(proposed)), bytes);
        return;
    }
    // The proposal for a long name is longer than a file name may be: the
    // report says so, and a shorter name takes the stream.
    EXPECT_EQ(run.report, "Cannot create file \"" + platform::ToUtf8(proposed) + "\". " +
                              faults::SystemText(ERROR_FILENAME_EXCED_RANGE));
    EXPECT_EQ(run.buttonAtClose, "&Close");
    const CopyRun shorter = faults::RunCopy(source, out.u16("saved.bin"), 20000);
    EXPECT_EQ(shorter.buttonAtClose, "&Ok");
    EXPECT_EQ(testsupport::ReadBytes(out.path() / "saved.bin"), bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Names, HardStreamName,
    ::testing::Combine(
        ::testing::Values(
            NameCase{"leading 0x05", u"\x05SummaryInformation", "\x05SummaryInformation", u"<U+0005>SummaryInformation",
                     true, u"SummaryInformation"},
            NameCase{"tab and 0x01 inside", u"a\tb\x01" u"c", "a\tb\x01" "c", u"a<U+0009>b<U+0001>c", true, u"abc"},
            NameCase{"outside the BMP", Astral + u"x" + Astral, AstralBytes + "x" + AstralBytes, Astral + u"x" + Astral,
                     true, Astral + u"x" + Astral},
            // U+1F3FF is U+D83C U+DFFF: the last low surrogate.
            NameCase{"thumbs up with skin tone", u"\U0001F44D\U0001F3FF", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBF",
                     u"\U0001F44D\U0001F3FF", true, u"\U0001F44D\U0001F3FF"},
            NameCase{"255 units", std::u16string(255, u'n'), std::string(255, 'n'), std::u16string(255, u'n'), false,
                     std::u16string(255, u'n')},
            NameCase{"255 units with surrogate pairs", Repeat(Astral, 127) + u"n", Repeat(AstralBytes, 127) + "n",
                     Repeat(Astral, 127) + u"n", false, Repeat(Astral, 127) + u"n"}),
                       ::testing::Bool()),
    [](const auto& test) {
        std::string name = std::get<0>(test.param).label;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name + (std::get<1>(test.param) ? "_backup_walk" : "_find_stream");
    });

TEST(HardStreamName, OneUnitBeyond255CannotBeMade)
{
    REQUIRE_NTFS();
    testsupport::ScratchDir dir(testsupport::NtfsTestParent());
    testsupport::WriteBytes(dir.path() / "f.txt", "main");
    const std::u16string path = dir.u16("f.txt:") + std::u16string(256, u'n');
    HANDLE handle = CreateFileW(platform::Wide(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    EXPECT_EQ(handle, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
    EXPECT_EQ(faults::ListAll(dir.u16("f.txt"), true).streams, (std::vector<Listed>{{u"::$DATA", 4}}));
}

// Drops on the main window of names that are not stream paths.
class HardFileName : public ::testing::TestWithParam<bool> {
protected:
    testsupport::StreamFunctionsBound bound_;

    // Drops `path` with the strategy of the parameter.
    void Drop(app::TADSForm& form, const std::u16string& path)
    {
        testsupport::SetChecked(testsupport::Get<forms::TCheckBox>(form, u"UseAPICBox"), !GetParam());
        ASSERT_TRUE(forms::testdriver::Drop(form, {path}));
    }
};

TEST_P(HardFileName, ColonInANameWithoutNamedStreamsIsThatFile)
{
    testsupport::ScratchDir plain(testsupport::PlainTestParent());
    testsupport::WriteBytes(plain.path() / "notes:draft", "twelve bytes");
    app::TADSForm form;

    Drop(form, plain.u16("notes:draft"));

    EXPECT_EQ(Target(form), plain.u16("notes:draft"));
    EXPECT_EQ(form.StreamNames(), (std::vector<std::u16string>{u"::$DATA"}));
    EXPECT_EQ(form.StreamSizes(), (std::vector<std::int64_t>{12}));
    EXPECT_EQ(forms::testdriver::StatusText(testsupport::Get<forms::TStatusBar>(form, u"StsBar")), u"ok!");
}

TEST_P(HardFileName, NameThatIsNotUtf8IsListed)
{
    testsupport::ScratchDir plain(testsupport::PlainTestParent());
    const fs::path file = plain.path() / "caf\xE9\xFF.txt";
    testsupport::WriteBytes(file, "latin-1 name");
    app::TADSForm form;

    Drop(form, U16(file));

    EXPECT_EQ(Target(form), plain.u16() + u"/caf<xE9><xFF>.txt") << "the bytes that are not text shown as bytes";
    EXPECT_EQ(form.StreamNames(), (std::vector<std::u16string>{u"::$DATA"}));
    EXPECT_EQ(form.StreamSizes(), (std::vector<std::int64_t>{12}));
    EXPECT_EQ(forms::testdriver::StatusText(testsupport::Get<forms::TStatusBar>(form, u"StsBar")), u"ok!");
}

// ntfs-3g lets Linux programs name a stream with a colon ("a:b"), which
// Windows cannot: it is listed beside the stream "a" and each is saved
// byte for byte, under the names the naming rules propose ("o.ab", "o.a").
TEST_P(HardFileName, StreamNamedWithAColonIsSavedByteForByte)
{
    REQUIRE_NTFS();
    faults::WarmUpWindows();
    testsupport::ScratchDir dir(testsupport::NtfsTestParent());
    testsupport::ScratchDir out(testsupport::PlainTestParent());
    const std::string bytes = faults::Pattern(20000);
    testsupport::WriteBytes(dir.path() / "o", "main");
    testsupport::WriteBytes(dir.path() / "o:a:b", bytes);
    testsupport::WriteBytes(dir.path() / "o:a", "stream a");
    app::TADSForm form;

    Drop(form, dir.u16("o"));

    std::vector<std::u16string> names = form.StreamNames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::u16string>{u"::$DATA", u":a:$DATA", u":a:b:$DATA"}));
    std::vector<std::pair<std::string, std::string>> saved;
    for (const auto& row : faults::SaveEachNamedRow(form, "o", out.path()))
        saved.emplace_back(row.name, row.bytes);
    std::sort(saved.begin(), saved.end());
    EXPECT_EQ(saved, (std::vector<std::pair<std::string, std::string>>{{"a", "stream a"}, {"a:b", bytes}}));
    EXPECT_EQ(testsupport::ReadBytes(out.path() / "o.ab"), bytes);
}

// The process's current directory for one test.
class CurrentDirectory {
public:
    explicit CurrentDirectory(const fs::path& folder) : previous_(fs::current_path()) { fs::current_path(folder); }
    ~CurrentDirectory() { fs::current_path(previous_); }
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;

private:
    fs::path previous_;
};

void SetAttribute(const fs::path& path, const std::string& name, const std::string& value)
{
    ASSERT_EQ(::setxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0), 0) << name;
}

// What the save dialog showed and proposed.
struct SaveDialogSeen {
    std::u16string streamCaption;
    std::u16string name;
    std::u16string folder;
};

// A file named with bytes that are not UTF-8 (as an old Latin-1 or
// Shift-JIS disk gives them) beside a file named with two U+FFFD in their
// place, each with a stream kept as a Samba server keeps it. Dropped as a
// file manager drops it (the bytes percent-encoded in the URI), the first
// is listed, shown with its bytes and saved, with the name it proposes,
// into the current folder, itself named with such a byte.
TEST_P(HardFileName, NameThatIsNotUtf8BesideALookAlikeIsListedAndSaved)
{
    REQUIRE_PLAIN_FS();
    faults::WarmUpWindows();
    testsupport::ScratchDir plain(testsupport::PlainTestParent());
    const fs::path bytesName = plain.path() / "\xFF\xFE";
    const fs::path lookAlike = plain.path() / "\xEF\xBF\xBD\xEF\xBF\xBD";
    testsupport::WriteBytes(bytesName, "0123456789");
    testsupport::WriteBytes(lookAlike, "not this file!!");
    SetAttribute(bytesName, "user.DosStream.s:$DATA", std::string("right\0", 6));
    SetAttribute(lookAlike, "user.DosStream.s:$DATA", std::string("the wrong one\0", 14));
    const fs::path folder = plain.path() / "out\xFF";
    fs::create_directory(folder);
    const CurrentDirectory current(folder);
    app::TADSForm form;

    Drop(form, U16(bytesName));

    EXPECT_EQ(Target(form), plain.u16() + u"/<xFF><xFE>");
    EXPECT_EQ(forms::testdriver::Rows(testsupport::Get<forms::TListBox>(form, u"ADSLBox")),
              (std::vector<std::u16string>{u"name=<::$DATA>, size=10", u"name=<:s:$DATA>, size=5"}));
    EXPECT_EQ(forms::testdriver::StatusText(testsupport::Get<forms::TStatusBar>(form, u"StsBar")), u"ok!");

    SaveDialogSeen seen;
    testsupport::WhenModalIs([](forms::TForm& modal) { return dynamic_cast<dialogs::TSaveForm*>(&modal) != nullptr; },
                             [&seen](forms::TForm& save) {
                                 namespace td = forms::testdriver;
                                 seen.streamCaption = td::Caption(testsupport::Get<forms::TLabel>(save, u"ADSNameLB"));
                                 seen.name = testsupport::Get<forms::TEdit>(save, u"NameEd").Text();
                                 seen.folder = testsupport::Get<forms::TEdit>(save, u"FolderEd").Text();
                                 td::Click(testsupport::Get<forms::TButton>(save, u"SaveBtn"));
                             },
                             60000);
    std::u16string buttonAtClose;
    testsupport::CloseProgressWhenDone([] { return false; }, buttonAtClose, 60000);
    forms::testdriver::DoubleClickRow(testsupport::Get<forms::TListBox>(form, u"ADSLBox"), 1);

    EXPECT_EQ(seen.streamCaption, u"<xFF><xFE>:s:$DATA");
    EXPECT_EQ(platform::ToUtf8(seen.name), "\xFF\xFE.s");
    EXPECT_EQ(platform::ToUtf8(seen.folder), folder.string());
    EXPECT_EQ(buttonAtClose, u"&Ok");
    EXPECT_EQ(testsupport::ReadBytes(folder / "\xFF\xFE.s"), "right");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(Strategies, HardFileName, ::testing::Bool(),
                         [](const auto& test) { return test.param ? "backup_walk" : "find_stream"; });

// Where a name that is not UTF-8 cannot be used, the report says so.
TEST(HardFileName, NameThatIsNotUtf8WhereItCannotBeUsedIsAClearError)
{
    REQUIRE_NTFS();
    faults::WarmUpWindows();
    testsupport::ScratchDir dir(testsupport::NtfsTestParent());
    testsupport::ScratchDir plain(testsupport::PlainTestParent());
    testsupport::WriteBytes(dir.path() / "f.txt", "main");
    testsupport::WriteBytes(dir.path() / "f.txt:s", "stream");
    testsupport::WriteBytes(plain.path() / "caf\xE9.txt", "no streams here");
    const std::size_t descriptors = faults::OpenDescriptors();
    const std::string invalidName = faults::SystemText(ERROR_INVALID_NAME);

    // A stream of a file on a file system without named streams.
    const std::u16string noStreams = U16(plain.path() / "caf\xE9.txt") + u":s:$DATA";
    const CopyRun fromPlain = faults::RunCopy(noStreams, plain.u16("saved"), 6);
    EXPECT_THAT(fromPlain.report, ::testing::StartsWith("Cannot open file \""));
    EXPECT_THAT(fromPlain.report, ::testing::EndsWith("\". " + invalidName));
    EXPECT_EQ(fromPlain.buttonAtClose, "&Close");
    EXPECT_FALSE(fs::exists(plain.path() / "saved"));

    // A file name the NTFS volume cannot hold.
    const std::u16string badDestination = U16(dir.path() / "caf\xE9.bin");
    const CopyRun toNtfs = faults::RunCopy(dir.u16("f.txt:s:$DATA"), badDestination, 6);
    EXPECT_THAT(toNtfs.report, ::testing::StartsWith("Cannot create file \""));
    EXPECT_THAT(toNtfs.report, ::testing::EndsWith("\". " + invalidName));
    EXPECT_EQ(toNtfs.buttonAtClose, "&Close");
    EXPECT_EQ(testsupport::ReadBytes(dir.path() / "f.txt:s"), "stream");
    EXPECT_EQ(faults::OpenDescriptors(), descriptors);
}

} // namespace
