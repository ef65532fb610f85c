// The reading of a share server's FILE_STREAM_INFORMATION answer, over
// byte tables as servers write them and as a faulty or hostile one could;
// the mount options that map ':' in names; the mount table's lines; and
// the rows' answer kept for the note that follows them.
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/posix/volumes/mount_table.h"
#include "platform/posix/volumes/share_mount.h"
#include "platform/posix/volumes/share_streams.h"
#include "platform/posix/volumes/walk_memo.h"
#include "tests/support/test_volume.h"

using platform::posix::MountTableEntry;
using platform::posix::OptionsMapColons;
using platform::posix::ReadMountInfoLine;
using platform::posix::OptionsShareInodes;
using platform::posix::ParseFileStreamInformation;
using platform::posix::ShareStream;

namespace {

void PutLittleEndian(std::string& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string Utf16Le(std::u16string_view text)
{
    std::string bytes;
    for (const char16_t unit : text)
        PutLittleEndian(bytes, unit, 2);
    return bytes;
}

// One entry as a server writes it: the head, the name, and padding up to
// the next entry (`next` 0 for the last; by default the entry's length
// rounded up to 8, as Windows and Samba align them).
struct Entry {
    std::u16string name;
    std::int64_t size = 0;
    std::int64_t next = -1; // -1: aligned length; else written as given
    std::int64_t nameBytes = -1; // -1: the name's length; else written as given
};

std::string Answer(const std::vector<Entry>& entries)
{
    std::string out;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const std::string name = Utf16Le(e.name);
        const std::size_t aligned = (24 + name.size() + 7) / 8 * 8;
        const bool last = i + 1 == entries.size();
        const std::uint64_t next = e.next >= 0 ? static_cast<std::uint64_t>(e.next) : (last ? 0 : aligned);
        PutLittleEndian(out, next, 4);
        PutLittleEndian(out, e.nameBytes >= 0 ? static_cast<std::uint64_t>(e.nameBytes) : name.size(), 4);
        PutLittleEndian(out, static_cast<std::uint64_t>(e.size), 8);
        PutLittleEndian(out, static_cast<std::uint64_t>((e.size + 4095) / 4096 * 4096), 8);
        out += name;
        if (!last)
            out.resize(out.size() + (aligned - 24 - name.size()), '\0');
    }
    return out;
}

struct Parsed {
    std::string name;
    long long size;
    bool operator==(const Parsed&) const = default;
};

void PrintTo(const Parsed& p, std::ostream* out) { *out << p.name << "=" << p.size; }

std::vector<Parsed> Parse(const std::string& answer)
{
    std::vector<Parsed> out;
    for (const ShareStream& s : ParseFileStreamInformation(answer))
        out.push_back({s.name, s.size});
    return out;
}

TEST(ShareStreamInformation, TheNamedStreamsInTheServersOrderWithTheirSizes)
{
    // What the real server answered for a file with Zone.Identifier, and
    // more names after it, in an order that is not sorted.
    const std::string answer = Answer({{u"::$DATA", 5},
                                       {u":Zone.Identifier:$DATA", 26},
                                       {u":b:$DATA", 0},
                                       {u":a:$DATA", 70000}});
    EXPECT_EQ(Parse(answer), (std::vector<Parsed>{{"Zone.Identifier", 26}, {"b", 0}, {"a", 70000}}));
}

// The main stream's size, which the rows take from the server rather than
// from the client; none where the answer has no main stream (a folder), or
// a negative size.
TEST(ShareStreamInformation, TheMainStreamsSizeWhereTheAnswerListsIt)
{
    struct MainCase {
        std::vector<Entry> entries;
        std::optional<LONGLONG> mainSize;
    };
    const std::vector<MainCase> cases{
        {{{u":Zone.Identifier:$DATA", 26}, {u"::$DATA", 5}}, 5},
        {{{u"::$data", 1LL << 33}}, 1LL << 33},
        {{{u":Zone.Identifier:$DATA", 26}}, std::nullopt},
        {{{u"::$INDEX_ALLOCATION", 7}}, std::nullopt},
        {{{u"::$DATA", -1}}, std::nullopt},
    };
    for (const auto& mainCase : cases) {
        std::optional<LONGLONG> mainSize;
        ParseFileStreamInformation(Answer(mainCase.entries), &mainSize);
        EXPECT_EQ(mainSize, mainCase.mainSize) << mainCase.entries.front().size;
    }
}

TEST(ShareStreamInformation, NamesBeyondAsciiAndTheTypeInAnyCase)
{
    const std::string answer = Answer({{u":\u96f2\u6d77\u77f3\u706f:$DATA", 3},
                                       {u":\U0001F600:$data", 1},
                                       {u":big:$Data", 1LL << 40}});
    EXPECT_EQ(Parse(answer), (std::vector<Parsed>{{"\u96f2\u6d77\u77f3\u706f", 3}, {"\U0001F600", 1}, {"big", 1LL << 40}}));
}

TEST(ShareStreamInformation, AFolderOrAFileWithoutNamedStreamsHasNone)
{
    EXPECT_TRUE(Parse("").empty());
    EXPECT_TRUE(Parse(Answer({{u"::$DATA", 5}})).empty());
}

// Entries no listing can show are passed over (a name with half a
// surrogate pair alone cannot be asked for through a Linux path); the ones
// after them count.
TEST(ShareStreamInformation, EntriesThatAreNoNamedDataStreamArePassedOver)
{
    const std::string answer = Answer({{u":ix:$INDEX_ALLOCATION", 4},
                                       {u"noColon", 4},
                                       {u":noType", 4},
                                       {u":a/b:$DATA", 4},
                                       {u":a\\b:$DATA", 4},
                                       {u":a:b:$DATA", 4},
                                       {u":nul\0x:$DATA", 4},
                                       {u":negative:$DATA", -1},
                                       {u":$DATA", 4},
                                       {u"", 4},
                                       {u":lone\xDF90:$DATA", 4},
                                       {u":lone\xDCFF:$DATA", 4},
                                       {u":\xD83Dlone:$DATA", 4},
                                       {u":kept:$DATA", 9}});
    EXPECT_EQ(Parse(answer), (std::vector<Parsed>{{"kept", 9}}));
}

// Malformed answers: reading stops at the first entry that does not fit,
// keeping the whole entries before it, and never reads past the answer.
struct Malformed {
    const char* name;
    std::string answer;
    std::vector<Parsed> expected;
};

void PrintTo(const Malformed& m, std::ostream* out) { *out << m.name; }

std::vector<Malformed> MalformedAnswers()
{
    const std::string two = Answer({{u":a:$DATA", 1}, {u":b:$DATA", 2}});
    const std::string first = Answer({{u":a:$DATA", 1, 400}});
    std::vector<Malformed> cases;
    cases.push_back({"second head cut short", two.substr(0, 40 + 20), {{"a", 1}}});
    cases.push_back({"second name cut short", two.substr(0, two.size() - 1), {{"a", 1}}});
    cases.push_back({"odd name length", Answer({{u":a:$DATA", 1}, {u":b:$DATA", 2, -1, 15}}), {{"a", 1}}});
    cases.push_back({"name longer than the answer", Answer({{u":a:$DATA", 1, -1, 0x7FFFFFFE}}), {}});
    cases.push_back({"next entry overlaps this one", Answer({{u":a:$DATA", 1, 8}, {u":b:$DATA", 2}}), {}});
    cases.push_back({"next entry beyond the answer", first, {{"a", 1}}});
    cases.push_back({"next offset 0xFFFFFFFF", Answer({{u":a:$DATA", 1, 0xFFFFFFFF}, {u":b:$DATA", 2}}), {{"a", 1}}});
    cases.push_back({"bytes after the last entry", Answer({{u":a:$DATA", 1}}) + std::string(40, '\x7f'), {{"a", 1}}});
    std::string pointsBack = two;
    pointsBack[40] = 1; // the second entry's NextEntryOffset: a loop for a reader that trusted it
    cases.push_back({"second entry points back", pointsBack, {{"a", 1}}});
    cases.push_back({"head alone", std::string(23, '\0'), {}});
    return cases;
}

class MalformedStreamInformation : public testing::TestWithParam<Malformed> {};

TEST_P(MalformedStreamInformation, KeepsTheWholeEntriesBeforeTheFault)
{
    EXPECT_EQ(Parse(GetParam().answer), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Answers, MalformedStreamInformation, testing::ValuesIn(MalformedAnswers()),
                         [](const auto& testInfo) {
                             std::string name = testInfo.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

TEST(ShareMountOptions, TheClientsMappingOptionsMapColons)
{
    struct Case {
        const char* options;
        bool maps;
    };
    const Case cases[] = {
        {"rw,vers=3.1.1,cache=strict,username=u,uid=0,noforceuid,gid=0,addr=127.0.0.1,file_mode=0755,mapposix,rsize=4194304",
         true},
        {"rw,vers=3.1.1,mapchars,soft", true},
        {"mapposix", true},
        {"rw,vers=3.1.1,cache=strict,username=u,addr=127.0.0.1,soft,nounix,serverino,rsize=4194304", false},
        {"rw,nomapposix,nomapchars", false},
        {"rw,mapposixx,xmapchars,username=mapposix", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OptionsMapColons(c.options), c.maps) << c.options;
}

// The client shows "serverino" where it takes the server's numbers and
// nothing where it was mounted with noserverino.
TEST(ShareMountOptions, TheServersInodeNumbersAreShownAsServerino)
{
    struct Case {
        const char* options;
        bool shares;
    };
    const Case cases[] = {
        {"rw,vers=3.1.1,cache=strict,username=u,addr=127.0.0.1,soft,nounix,serverino,mapposix,rsize=4194304", true},
        {"serverino", true},
        {"rw,vers=3.1.1,sec=none,cache=strict,uid=4242,forceuid,soft,nounix,reparse=nfs,rsize=4194304", false},
        {"rw,noserverino", false},
        {"rw,serverinox,username=serverino", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OptionsShareInodes(c.options), c.shares) << c.options;
}

// Lines as /proc/self/mountinfo writes them: tags or none before the
// separator, spaces in paths escaped; a line of another device, or cut
// short, gives nothing.
TEST(MountTable, ALineGivesTheTypeAndOptionsOfItsDeviceOnly)
{
    struct Case {
        const char* line;
        const char* device;
        bool found;
        const char* type;
        const char* options;
    };
    const Case cases[] = {
        {"44 34 0:41 / /tmp/kernel-mounts/smb-default rw,relatime - cifs //127.0.0.1/typed rw,vers=3.1.1,serverino,mapposix",
         "0:41", true, "cifs", "rw,vers=3.1.1,serverino,mapposix"},
        {"29 1 8:1 / / rw,relatime shared:1 master:2 - ext4 /dev/sda1 rw,errors=remount-ro", "8:1", true, "ext4",
         "rw,errors=remount-ro"},
        {"52 29 0:48 / /media/My\040Disk rw,nosuid - fuseblk /dev/sdb1 rw,user_id=0,allow_other", "0:48", true,
         "fuseblk", "rw,user_id=0,allow_other"},
        {"52 29 0:48 / /media/x rw - ntfs3 /dev/sdb1 rw,uid=1000", "0:4", false, "", ""},
        {"52 29 10:48 / /media/x rw - ntfs3 /dev/sdb1 rw", "0:48", false, "", ""},
        {"52 29 0:48 / /media/x rw ntfs3 /dev/sdb1 rw", "0:48", false, "", ""},
        {"52 29 0:48 / /media/x rw - ntfs3 /dev/sdb1", "0:48", false, "", ""},
        {"", "0:48", false, "", ""},
    };
    for (const Case& c : cases) {
        MountTableEntry entry;
        EXPECT_EQ(ReadMountInfoLine(c.line, c.device, entry), c.found) << c.line;
        EXPECT_EQ(entry.type, c.type) << c.line;
        EXPECT_EQ(entry.superOptions, c.options) << c.line;
    }
}

} // namespace

// Outside a share the client's query is refused; an answer that is not
// that refusal can only come from what a listing kept.
namespace {

class KeptShareListing : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"a.txt", "b.txt"})
            std::ofstream(dir_.path(name)) << name;
        a_ = dir_.path("a.txt").string();
        b_ = dir_.path("b.txt").string();
        ASSERT_NE(platform::posix::ShareListingOf(a_).error, 0) << "a local file answered the share query";
    }
    void KeepAnswerFor(const std::string& path)
    {
        const auto stamp = platform::posix::StampOf(path, true);
        ASSERT_TRUE(stamp);
        platform::posix::RememberShareListing(*stamp, Listed);
    }
    static constexpr platform::posix::ShareListingSeen Listed{0, true};
    testsupport::ScratchDir dir_{testsupport::PlainTestParent()};
    std::string a_, b_;
};

TEST_F(KeptShareListing, AnswersTheSameItemOnceThenAsksAgain)
{
    KeepAnswerFor(a_);
    EXPECT_EQ(platform::posix::ShareListingOf(a_), Listed);
    EXPECT_NE(platform::posix::ShareListingOf(a_), Listed);
}

TEST_F(KeptShareListing, NeverAnswersAnotherOrAChangedItem)
{
    KeepAnswerFor(a_);
    EXPECT_NE(platform::posix::ShareListingOf(b_), Listed);
    EXPECT_NE(platform::posix::ShareListingOf(a_), Listed) << "taken by the question about another item";
    KeepAnswerFor(a_);
    ASSERT_EQ(::chmod(a_.c_str(), 0600), 0); // its change time moves on
    EXPECT_NE(platform::posix::ShareListingOf(a_), Listed);
}

TEST_F(KeptShareListing, ANewListingReplacesWhatWasKept)
{
    for (const bool throughOpenFile : {false, true}) {
        SCOPED_TRACE(throughOpenFile ? "through the open file" : "by its path");
        KeepAnswerFor(b_);
        const int fd = throughOpenFile ? ::open(a_.c_str(), O_RDONLY | O_CLOEXEC) : -1;
        EXPECT_NE(platform::posix::ListShareStreams(a_, fd).error, 0);
        if (fd >= 0)
            ::close(fd);
        EXPECT_NE(platform::posix::ShareListingOf(b_), Listed);
    }
}

} // namespace
