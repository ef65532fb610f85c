/*
 * Checks how a path with a stream suffix is split and then resolved to a host path.
 * ParseStreamPath works on text alone and is driven by a table, while ResolvePath runs against
 * real files in scratch folders, both on NTFS and on a plain file system that refuses streams. The
 * last tests go the other way, from a stream's bytes to its listed ":name:$DATA" form, and check
 * which link texts count as the mark of a reparse point that cannot be followed.
 */
#include "platform/posix/stream_path.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "tests/platform/platform_test_support.h"
#include "tests/support/test_volume.h"

using platform::posix::ParsedStreamPath;
using platform::posix::ParseStreamPath;
using platform::posix::ResolvedPath;
using platform::posix::ResolvePath;
using Kind = ParsedStreamPath::Kind;
using platformtest::U16;

namespace {

// For InvalidName the file and name are not compared, so those rows leave them empty.
struct ParseCase {
    std::u16string path;
    Kind kind;
    std::u16string file;
    std::u16string name;
};

// Cut to 40 bytes, so that the rows with names of 255 or 256 units stay readable in the output.
void PrintTo(const ParseCase& c, std::ostream* out) { *out << platform::ToUtf8(c.path).substr(0, 40); }

class ParseStreamPathTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseStreamPathTest, SplitsFileNameAndType)
{
    const auto& c = GetParam();
    const auto parsed = ParseStreamPath(c.path);
    EXPECT_EQ(parsed.kind, c.kind);
    // NameTooLong still has to give both parts; only InvalidName leaves them unchecked.
    if (c.kind != Kind::InvalidName) {
        EXPECT_EQ(std::u16string(parsed.file), c.file);
        EXPECT_EQ(std::u16string(parsed.name), c.name);
    }
}

// The two sides of the length limit for a stream name: 255 units are accepted, 256 give
// NameTooLong.
const std::u16string Long255(255, u'x');
const std::u16string Long256(256, u'x');

// Only the part after the last slash is split, so "a:b/f" stays plain. There the first colon ends
// the file name, and one final ":$DATA" in any case is taken off. For "dir/f::a:$data" that leaves
// "dir/f::a", hence the file "dir/f" and the name ":a". An empty name is the main stream when the
// type is written out, as in "dir/f::$DATA", but "dir/f:" is invalid.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseStreamPathTest,
    testing::Values(ParseCase{u"dir/f", Kind::Plain, u"dir/f", u""},
                    ParseCase{u"dir/f:s", Kind::NamedStream, u"dir/f", u"s"},
                    ParseCase{u"dir/f:s:$DATA", Kind::NamedStream, u"dir/f", u"s"},
                    ParseCase{u"dir/f:s:$data", Kind::NamedStream, u"dir/f", u"s"},
                    ParseCase{u"dir/f::$DATA", Kind::MainStream, u"dir/f", u""},
                    ParseCase{u"dir/f::$Data", Kind::MainStream, u"dir/f", u""},
                    // The name runs up to a final ":$DATA" and may hold colons.
                    ParseCase{u"dir/f:a:b:$DATA", Kind::NamedStream, u"dir/f", u"a:b"},
                    ParseCase{u"dir/f:a:b", Kind::NamedStream, u"dir/f", u"a:b"},
                    ParseCase{u"dir/f::a:$data", Kind::NamedStream, u"dir/f", u":a"},
                    ParseCase{u"dir/f:s:$DATA:x", Kind::NamedStream, u"dir/f", u"s:$DATA:x"},
                    ParseCase{u"dir/f:s:$DATA:$DATA", Kind::NamedStream, u"dir/f", u"s:$DATA"},
                    ParseCase{u"dir/f:a:$b:$DATA", Kind::NamedStream, u"dir/f", u"a:$b"},
                    // Without ":$DATA", a last part that is empty or a "$" type.
                    ParseCase{u"dir/f:s:$FOO", Kind::InvalidName, u"", u""},
                    ParseCase{u"dir/f:a:b:$FOO", Kind::InvalidName, u"", u""},
                    ParseCase{u"dir/f:s:", Kind::InvalidName, u"", u""},
                    ParseCase{u"dir/f::", Kind::InvalidName, u"", u""},
                    ParseCase{u"dir/f:", Kind::InvalidName, u"", u""},
                    ParseCase{u"dir/:s", Kind::InvalidName, u"", u""},
                    ParseCase{u":s", Kind::InvalidName, u"", u""},
                    ParseCase{u"a:b/f", Kind::Plain, u"a:b/f", u""},
                    ParseCase{u"a:b/f:s", Kind::NamedStream, u"a:b/f", u"s"},
                    ParseCase{u"f:s/", Kind::Plain, u"f:s/", u""},
                    ParseCase{u"f:\u96F2\u6D77\u77F3\u706F", Kind::NamedStream, u"f", u"\u96F2\u6D77\u77F3\u706F"},
                    ParseCase{u"f:" + Long255, Kind::NamedStream, u"f", Long255},
                    ParseCase{u"f:" + Long256, Kind::NameTooLong, u"f", Long256},
                    ParseCase{u"f:" + Long256 + u":$DATA", Kind::NameTooLong, u"f", Long256}));

TEST(ResolvePathTest, EmptyPathIsAMissingPath)
{
    ResolvedPath out;
    EXPECT_EQ(ResolvePath(u"", out), ERROR_PATH_NOT_FOUND);
}

TEST(ResolvePathTest, NtfsStreamPathsNameTheStreamOrTheFile)
{
    REQUIRE_NTFS();
    testsupport::ScratchDir dir(testsupport::NtfsTestParent());
    testsupport::WriteBytes(dir.path() / "f", "data");
    const std::string file = (dir.path() / "f").string();

    ResolvedPath out;
    // The file has only its main data, so success here means that the stream is named, not that it
    // exists.
    ASSERT_EQ(ResolvePath(U16(file + ":s:$DATA"), out), ERROR_SUCCESS);
    EXPECT_EQ(out.host, file + ":s");
    EXPECT_EQ(out.file, file);
    EXPECT_EQ(out.stream, "s");

    // The same result object is used again, so this also shows that the stream "s" of the call
    // before does not linger in it.
    ASSERT_EQ(ResolvePath(U16(file + "::$DATA"), out), ERROR_SUCCESS);
    EXPECT_EQ(out.host, file);
    EXPECT_FALSE(out.isStream());

    // A stream's name runs up to a final ":$DATA", colons and all.
    ASSERT_EQ(ResolvePath(U16(file + ":a:b:$DATA"), out), ERROR_SUCCESS);
    EXPECT_EQ(out.host, file + ":a:b");
    EXPECT_EQ(out.stream, "a:b");
    EXPECT_EQ(ResolvePath(U16(file + ":s:$FOO"), out), ERROR_INVALID_NAME);

    // The parser's NameTooLong comes out as this error, distinct from the invalid name above.
    EXPECT_EQ(ResolvePath(U16(file) + u":" + Long256, out), ERROR_FILENAME_EXCED_RANGE);
}

TEST(ResolvePathTest, NtfsStreamOfMissingFileCanBeCreatedButNotInMissingFolder)
{
    REQUIRE_NTFS();
    testsupport::ScratchDir dir(testsupport::NtfsTestParent());
    ResolvedPath out;
    // A missing file is no error when a stream is named, which leaves a caller free to create it.
    // The folder must exist, though, as the last check shows.
    ASSERT_EQ(ResolvePath(dir.u16("nofile:s"), out), ERROR_SUCCESS);
    EXPECT_EQ(out.stream, "s");
    EXPECT_EQ(ResolvePath(dir.u16("nodir/f:s"), out), ERROR_PATH_NOT_FOUND);
}

TEST(ResolvePathTest, PlainFileSystemRefusesStreamsButKeepsColonNames)
{
    testsupport::ScratchDir dir(testsupport::PlainTestParent());
    testsupport::WriteBytes(dir.path() / "f", "data");
    testsupport::WriteBytes(dir.path() / "a:b", "colon");
    ResolvedPath out;
    // The file "f" exists, but no file is literally called "f:s", so the colon is read as a stream
    // request and refused.
    EXPECT_EQ(ResolvePath(dir.u16("f:s"), out), ERROR_INVALID_NAME);
    EXPECT_EQ(ResolvePath(dir.u16("f::$DATA"), out), ERROR_INVALID_NAME);
    EXPECT_EQ(ResolvePath(dir.u16("nofile:s"), out), ERROR_INVALID_NAME);
    // The missing folder is reported ahead of the refused stream.
    EXPECT_EQ(ResolvePath(dir.u16("nodir/f:s"), out), ERROR_PATH_NOT_FOUND);
    // A file with exactly this name exists, so the colon belongs to the name and the result is no
    // stream.
    ASSERT_EQ(ResolvePath(dir.u16("a:b"), out), ERROR_SUCCESS);
    EXPECT_EQ(out.host, (dir.path() / "a:b").string());
    EXPECT_FALSE(out.isStream());
}

// A link stands for its target: the stream of "link:name" is the target's,
// wherever the link points from (a relative text, a link to a link).
TEST(ResolvePathTest, ALinkIsResolvedBeforeTheStreamNameIsAppended)
{
    REQUIRE_NTFS();
    testsupport::ScratchDir dir(testsupport::NtfsTestParent());
    testsupport::WriteBytes(dir.path() / "target", "data");
    // The relative text counts from the link's own folder, not from the working directory. The
    // second link holds a full path and reaches the target through the first.
    std::filesystem::create_symlink("target", dir.path() / "link");
    std::filesystem::create_symlink(dir.path() / "link", dir.path() / "link2");
    // Canonical, so that the comparison holds even where the scratch folder itself lies behind a
    // link.
    const std::string target = std::filesystem::canonical(dir.path() / "target").string();
    for (const char* link : {"link", "link2"}) {
        ResolvedPath out;
        ASSERT_EQ(ResolvePath(dir.u16(std::string(link) + ":s:$DATA"), out), ERROR_SUCCESS) << link;
        EXPECT_EQ(out.host, target + ":s");
        EXPECT_EQ(out.file, target);
        EXPECT_FALSE(out.unfollowable);
        // Without a stream the link must give way to its target as well, and so must the "::$DATA"
        // form below.
        ASSERT_EQ(ResolvePath(dir.u16(link), out), ERROR_SUCCESS) << link;
        EXPECT_EQ(out.host, target);
        ASSERT_EQ(ResolvePath(dir.u16(std::string(link) + "::$DATA"), out), ERROR_SUCCESS) << link;
        EXPECT_EQ(out.host, target);
    }
}

TEST(ResolvePathTest, ADanglingLinkIsMissingAndALoopCannotBeResolved)
{
    REQUIRE_NTFS();
    testsupport::ScratchDir dir(testsupport::NtfsTestParent());
    std::filesystem::create_symlink("missing", dir.path() / "dangling");
    // These two links point at each other, so following either one never ends at a file.
    std::filesystem::create_symlink("b", dir.path() / "a");
    std::filesystem::create_symlink("a", dir.path() / "b");
    ResolvedPath out;
    EXPECT_EQ(ResolvePath(dir.u16("dangling"), out), ERROR_FILE_NOT_FOUND);
    // Unlike "nofile:s", which resolves for a file yet to be created, a stream asked for through a
    // dangling link fails.
    EXPECT_EQ(ResolvePath(dir.u16("dangling:s"), out), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(ResolvePath(dir.u16("a"), out), ERROR_CANT_RESOLVE_FILENAME);
    EXPECT_EQ(ResolvePath(dir.u16("a:s"), out), ERROR_CANT_RESOLVE_FILENAME);
}

TEST(ListedStreamNameTest, TypesEachNameInItsPlaceWhateverItsBytes)
{
    // Names of one byte a unit, of fewer units than bytes, and of bytes
    // carried as surrogates, appended one after another to one text; names
    // longer than any a volume keeps, of either kind, too.
    struct Case {
        // Only a view, so the long strings below must be declared before the table and outlive it.
        std::string_view name;
        std::u16string listed;
    };
    const std::string longAscii(600, 'n');
    std::string longCjk;
    // Each turn adds three bytes that make one UTF-16 unit: 900 bytes, 300 units.
    for (int i = 0; i < 300; ++i)
        longCjk += "\xe9\x9b\xb2";
    // Lengths in bytes and units differ by row: "caf\xc3\xa9" has 5 bytes but 4 units, and the
    // four-byte emoji becomes a surrogate pair. The byte 0xFF is not valid UTF-8 and is carried as
    // the lone surrogate 0xDCFF. The empty name gives the main stream's "::$DATA".
    const Case cases[] = {
        {"s1", u":s1:$DATA"},
        {"caf\xc3\xa9", u":caf\u00e9:$DATA"},
        {"\xe9\x9b\xb2\xf0\x9f\x98\x80", u":\u96f2\U0001F600:$DATA"},
        {"a\xff", u":a\xdcff:$DATA"},
        {longAscii, u":" + std::u16string(600, u'n') + u":$DATA"},
        {longCjk, u":" + std::u16string(300, u'\u96f2') + u":$DATA"},
        {"", u"::$DATA"},
    };
    std::u16string all;
    std::u16string expected;
    for (const Case& c : cases) {
        EXPECT_EQ(platform::posix::ListedStreamName(c.name), c.listed);
        // Appending to one growing text shows that each name starts right where the last one
        // ended. Room reckoned in bytes and not trimmed to units would leave a gap before the next
        // name.
        platform::posix::AppendListedStreamName(all, c.name);
        expected += c.listed;
    }
    EXPECT_EQ(all, expected);
}

TEST(UnfollowableReparseTextTest, IsNtfs3gsMarkOnly)
{
    using platform::posix::IsUnfollowableReparseText;
    EXPECT_TRUE(IsUnfollowableReparseText("unsupported reparse tag 0x9000701a"));
    // A second tag value, so the match cannot hang on one number.
    EXPECT_TRUE(IsUnfollowableReparseText("unsupported reparse tag 0x80000017"));
    EXPECT_FALSE(IsUnfollowableReparseText("target.txt"));
    // The words alone are not enough; the tag must follow.
    EXPECT_FALSE(IsUnfollowableReparseText("unsupported reparse tag"));
    // The mark has to open the text, so a link to a file of that name can still be written with
    // "./" in front.
    EXPECT_FALSE(IsUnfollowableReparseText("./unsupported reparse tag 0x9000701a"));
    EXPECT_FALSE(IsUnfollowableReparseText(""));
}

} // namespace
