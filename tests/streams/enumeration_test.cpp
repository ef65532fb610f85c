// Enumeration of real items on the NTFS test volume and on a file system
// without named streams, under both strategies.
#include <algorithm>
#include <map>

#include <gtest/gtest.h>

#include "platform/win32.h"
#include "streams/ADSUtils.h"
#include "streams/Kernel32.h"
#include "tests/streams/listing.h"
#include "tests/support/fake_kernel32.h"
#include "tests/support/object_id.h"
#include "tests/support/test_volume.h"
#include "tests/support/wine.h"

namespace {

namespace fs = std::filesystem;
using streamstest::Listing;
using streamstest::ListStreams;
using streamstest::Stream;
using testsupport::ScratchDir;
using testsupport::StreamPath;
using testsupport::WriteBytes;

// The parameter of the suites below: the same expectations are checked once through the
// find-stream functions and once through the walk over the backup stream.
enum class Strategy { FindStreamApi, BackupWalk };

std::string StrategyName(const ::testing::TestParamInfo<Strategy>& info)
{
    return info.param == Strategy::FindStreamApi ? "FindStreamApi" : "BackupWalk";
}

// StrategyName takes GoogleTest's parameter info, so one is built here. It reads only the
// parameter, so the index 0 has no effect.
void PrintTo(Strategy strategy, std::ostream* os) { *os << StrategyName({strategy, 0}); }

// Wine's kernel32 has the functions of both strategies as stubs only.
#define SKIP_WHERE_WINE_HAS_STUBS(strategy)                                                   \
    SKIP_UNDER_WINE((strategy) == Strategy::FindStreamApi                                     \
                        ? "its FindFirstStreamW and FindNextStreamW fail with 38 for any path" \
                        : "its BackupRead and BackupSeek fail with 50")

// The system's text for an error code, as FormatMessageW gives it.
std::u16string SystemText(DWORD code)
{
    WCHAR text[256] = {};
    // FORMAT_MESSAGE_IGNORE_INSERTS leaves placeholders such as %1 as they are, which is needed
    // because no arguments are passed. The returned length leaves out the NUL and is 0 on failure,
    // which gives an empty string.
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                          text, 256, nullptr);
    return std::u16string(reinterpret_cast<const char16_t*>(text), length);
}

// The record ids of an item's backup stream, read with the system's own
// BackupRead, to show what the walk has to pass over.
std::vector<DWORD> BackupRecordIds(const std::u16string& path)
{
    std::vector<DWORD> ids;
    // FILE_FLAG_BACKUP_SEMANTICS lets the call open folders as well as files. If the open fails,
    // the caller gets an empty list.
    HANDLE file = ::CreateFileW(platform::Wide(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return ids;
    // BackupRead keeps its place in the stream behind this pointer. It must start as null and go
    // to each call for this file, until the call with the abort argument TRUE frees it, before the
    // handle is closed.
    LPVOID context = nullptr;
    ads::TStreamHeader head{};
    DWORD read = 0;
    // At the end of the stream BackupRead succeeds but reads 0 bytes, so the result alone would
    // not end the loop. The byte count also stops it at a header that is cut short.
    while (::BackupRead(file, reinterpret_cast<LPBYTE>(&head), ads::StreamHeaderSize, &read, FALSE, FALSE, &context) &&
           read == ads::StreamHeaderSize) {
        ids.push_back(head.dwStreamId);
        // dwStreamNameSize counts bytes, not characters, hence the byte buffer. The name has to be
        // read even though it is not used, because the record's data starts behind it.
        std::vector<BYTE> name(head.dwStreamNameSize);
        if (!name.empty())
            ::BackupRead(file, name.data(), head.dwStreamNameSize, &read, FALSE, FALSE, &context);
        DWORD low = 0, high = 0;
        // Passes over the data without reading it, with the 64-bit size split in two halves: 5 GiB
        // + 7 goes in as low 1073741831 and high 1. A record without data needs no seek, as the
        // next header follows at once.
        if (head.Size.QuadPart > 0)
            ::BackupSeek(file, head.Size.u.LowPart, static_cast<DWORD>(head.Size.u.HighPart), &low, &high, &context);
    }
    ::BackupRead(file, nullptr, 0, &read, TRUE, FALSE, &context);
    ::CloseHandle(file);
    return ids;
}

class Enumeration : public ::testing::TestWithParam<Strategy> {
protected:
    void SetUp() override
    {
        ads::BindStreamFunctions();
        // Has to follow the binding, which sets the flag back to its start value.
        ads::ForceBackupRead = GetParam() == Strategy::BackupWalk;
    }

    void TearDown() override
    {
        ads::ForceBackupRead = false;
        ads::ReleaseStreamFunctions();
    }

    // Adds to ListStreams the checks that hold for each listing here: the expected strategy was
    // used and the close succeeded. They are EXPECTs, so the test still goes on to compare the
    // streams.
    Listing List(const std::u16string& path)
    {
        Listing listing = ListStreams(path);
        EXPECT_EQ(listing.usedFindStreamApi, GetParam() == Strategy::FindStreamApi);
        EXPECT_TRUE(listing.closed);
        return listing;
    }
};

INSTANTIATE_TEST_SUITE_P(BothStrategies, Enumeration,
                         ::testing::Values(Strategy::FindStreamApi, Strategy::BackupWalk), StrategyName);

TEST_P(Enumeration, FileWithOnlyItsMainStream)
{
    REQUIRE_NTFS();
    SKIP_WHERE_WINE_HAS_STUBS(GetParam());
    ScratchDir dir(testsupport::NtfsTestParent());
    WriteBytes(dir.path() / "plain.txt", "hello");

    const auto listing = List(dir.u16("plain.txt"));

    EXPECT_TRUE(listing.found);
    // The main stream has no name, so nothing stands between the two colons before its type.
    EXPECT_EQ(listing.streams, (std::vector<Stream>{{u"::$DATA", 5}}));
    // End of file is the normal end of an enumeration. Another code would mean that the listing
    // broke off early.
    EXPECT_EQ(listing.lastError, ERROR_HANDLE_EOF);
}

TEST_P(Enumeration, FileWithSeveralStreamsInTheVolumesOrder)
{
    REQUIRE_NTFS();
    SKIP_WHERE_WINE_HAS_STUBS(GetParam());
    ScratchDir dir(testsupport::NtfsTestParent());
    const fs::path file = dir.path() / "velmora.txt";
    // 255 characters is the longest stream name NTFS takes. With the leading colon and ":$DATA" it
    // comes to 262 characters, which still fits the 296 of cStreamName.
    const std::string longName(255, 'L');
    WriteBytes(file, std::string(16, 'm'));
    WriteBytes(StreamPath(file, "ZZZ"), std::string(36, 'z'));
    WriteBytes(StreamPath(file, "empty"), "");
    WriteBytes(StreamPath(file, longName), "abc");
    WriteBytes(StreamPath(file, "雲海石灯"), std::string(22, 'k'));
    // The first character lies outside the Basic Multilingual Plane and takes two UTF-16 units, so
    // this name checks that surrogate pairs come through whole.
    WriteBytes(StreamPath(file, "𝄞note"), "12345");

    const auto listing = List(dir.u16("velmora.txt"));

    const std::u16string longStream = u":" + std::u16string(255, u'L') + u":$DATA";
    // The order is not the one of writing: after the main stream the names are sorted without
    // regard to case. "empty" comes before "ZZZ", although a plain comparison of codes would put
    // the lower-case letter last. The two names outside ASCII follow, U+96F2 before the surrogate
    // 0xD834.
    EXPECT_EQ(listing.streams, (std::vector<Stream>{{u"::$DATA", 16},
                                                    {u":empty:$DATA", 0},
                                                    {longStream, 3},
                                                    {u":ZZZ:$DATA", 36},
                                                    {u":雲海石灯:$DATA", 22},
                                                    {u":𝄞note:$DATA", 5}}));
    EXPECT_EQ(listing.lastError, ERROR_HANDLE_EOF);
}

TEST_P(Enumeration, MainStreamBeyondFourGiBIsReportedAndPassedOver)
{
    REQUIRE_NTFS();
    SKIP_WHERE_WINE_HAS_STUBS(GetParam());
    ScratchDir dir(testsupport::NtfsTestParent());
    const fs::path file = dir.path() / "sparse.bin";
    // The shift is done in 64 bits, as 5 << 30 does not fit a 32-bit int. The size is 5368709127,
    // and code that dropped the upper half would report 1073741831 instead.
    const std::int64_t size = (std::int64_t{5} << 30) + 7;
    WriteBytes(file, "");
    // Extends the file without passing 5 GiB of data through the test.
    fs::resize_file(file, static_cast<std::uintmax_t>(size));
    // Comes behind the main stream, so the walk finds it only if it skips the full 64-bit size.
    WriteBytes(StreamPath(file, "after"), "xy");

    const auto listing = List(dir.u16("sparse.bin"));

    EXPECT_EQ(listing.streams, (std::vector<Stream>{{u"::$DATA", size}, {u":after:$DATA", 2}}));
    EXPECT_EQ(listing.lastError, ERROR_HANDLE_EOF);
}

TEST_P(Enumeration, FolderWithOneStream)
{
    REQUIRE_NTFS();
    SKIP_WHERE_WINE_HAS_STUBS(GetParam());
    ScratchDir dir(testsupport::NtfsTestParent());
    const fs::path folder = dir.path() / "velmora";
    fs::create_directory(folder);
    WriteBytes(StreamPath(folder, "ADS on Folder"), std::string(38, 'f'));

    const auto listing = List(dir.u16("velmora"));

    // A folder has no unnamed data stream, so the named one is the first result and no "::$DATA"
    // comes before it.
    EXPECT_EQ(listing.streams, (std::vector<Stream>{{u":ADS on Folder:$DATA", 38}}));
    EXPECT_EQ(listing.lastError, ERROR_HANDLE_EOF);
}

TEST_P(Enumeration, FolderWithoutStreamsHasNoDataStream)
{
    REQUIRE_NTFS();
    SKIP_WHERE_WINE_HAS_STUBS(GetParam());
    ScratchDir dir(testsupport::NtfsTestParent());

    const auto listing = List(dir.u16());

    // Nothing found together with end of file means an item without streams, which callers can
    // tell from a path that could not be opened.
    EXPECT_FALSE(listing.found);
    EXPECT_EQ(listing.lastError, ERROR_HANDLE_EOF);
}

TEST_P(Enumeration, ObjectIdRecordBetweenDataStreamsIsPassedOver)
{
    REQUIRE_NTFS();
    SKIP_WHERE_WINE_HAS_STUBS(GetParam());
    ScratchDir dir(testsupport::NtfsTestParent());
    const fs::path file = dir.path() / "tagged.txt";
    WriteBytes(file, "main");
    WriteBytes(StreamPath(file, "a"), "1");
    WriteBytes(StreamPath(file, "b"), "22");
    std::string noObjectId;
    ASSERT_TRUE(testsupport::GiveObjectId(file, &noObjectId)) << noObjectId;
    // Makes sure that the object id record really lies between the data records. Without it the
    // listing below would be right even if the walk could not pass over such a record.
    ASSERT_EQ(BackupRecordIds(dir.u16("tagged.txt")),
              (std::vector<DWORD>{BACKUP_DATA, BACKUP_OBJECT_ID, BACKUP_ALTERNATE_DATA, BACKUP_ALTERNATE_DATA}));

    const auto listing = List(dir.u16("tagged.txt"));

    EXPECT_EQ(listing.streams, (std::vector<Stream>{{u"::$DATA", 4}, {u":a:$DATA", 1}, {u":b:$DATA", 2}}));
    EXPECT_EQ(listing.lastError, ERROR_HANDLE_EOF);
}

TEST_P(Enumeration, MissingPathFailsWithTheSystemsReason)
{
    REQUIRE_NTFS();
    // Only the find-stream functions need the skip. The walk already fails when it opens the path,
    // before BackupRead or BackupSeek matter.
    if (GetParam() == Strategy::FindStreamApi)
        SKIP_WHERE_WINE_HAS_STUBS(GetParam());
    ScratchDir dir(testsupport::NtfsTestParent());
    // Either code is accepted for either path. The map serves as the list of allowed codes and
    // also gives the text expected for each.
    const std::map<DWORD, std::u16string> texts = {
        {ERROR_FILE_NOT_FOUND, u"The system cannot find the file specified.\r\n"},
        {ERROR_PATH_NOT_FOUND, u"The system cannot find the path specified.\r\n"}};

    // Collected first, so that the codes are checked under Wine too and only the comparison of
    // texts is skipped there.
    std::vector<DWORD> reasons;
    for (const std::string name : {"missing.txt", "missing/inner.txt"}) {
        const auto listing = List(dir.u16(name));

        EXPECT_FALSE(listing.found) << name;
        // An ASSERT, because the lookup with at() further down would throw for a code that is not
        // in the map.
        ASSERT_EQ(texts.count(listing.lastError), 1u) << name << ": " << listing.lastError;
        reasons.push_back(listing.lastError);
    }
    SKIP_UNDER_WINE("its message table has its own short texts");
    for (const DWORD reason : reasons)
        EXPECT_EQ(SystemText(reason), texts.at(reason));
}

TEST_P(Enumeration, CloseAfterAFailedFirstFreesTheBufferAndIsHarmless)
{
    REQUIRE_NTFS();
    ScratchDir dir(testsupport::NtfsTestParent());
    ads::TFindStreamData data;

    ASSERT_FALSE(ads::AdsFindFirst(dir.u16("missing.txt"), data));
    // The walk has made its name buffer by the time the open fails, so a caller must close the
    // search even after a failed first call, or the buffer is lost.
    EXPECT_EQ(data.NameBuf != nullptr, GetParam() == Strategy::BackupWalk) << "only the walk makes a name buffer";
    EXPECT_FALSE(ads::AdsFindNext(data));

    // There is no open handle to close here, yet the call reports success and leaves the fields
    // reset.
    EXPECT_TRUE(ads::AdsFindClose(data));
    EXPECT_EQ(data.Handle, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.NameBuf, nullptr);
    EXPECT_EQ(data.NameBufSize, 0u);
}

TEST_P(Enumeration, OnAFileSystemWithoutNamedStreamsAFileHasJustItsMainStream)
{
    REQUIRE_PLAIN_FS();
    ScratchDir dir(testsupport::PlainTestParent());
    WriteBytes(dir.path() / "plain.txt", "1234567");

    const auto listing = List(dir.u16("plain.txt"));

    // The backup walk and the find-stream functions must agree here too: one unnamed stream with
    // the seven bytes written.
    EXPECT_EQ(listing.streams, (std::vector<Stream>{{u"::$DATA", 7}}));
    EXPECT_EQ(listing.lastError, ERROR_HANDLE_EOF);
}

TEST_P(Enumeration, OnAFileSystemWithoutNamedStreamsAFolderHasNone)
{
    REQUIRE_PLAIN_FS();
    ScratchDir dir(testsupport::PlainTestParent());

    const auto listing = List(dir.u16());

    EXPECT_FALSE(listing.found);
    EXPECT_EQ(listing.lastError, ERROR_HANDLE_EOF);
}

// The path is a function because it depends on the scratch folder, which exists only while the
// test runs. Any code in reasons is accepted as the last error.
struct BadInput {
    const char* what;
    std::u16string (*path)(const ScratchDir& dir);
    std::vector<DWORD> reasons;
};

void PrintTo(const BadInput& input, std::ostream* os) { *os << input.what; }

// The parameter is a pair of strategy and input, so the Enumeration fixture does not fit and the
// test does its own binding and release.
class EnumerationOfBadInput : public ::testing::TestWithParam<std::tuple<Strategy, BadInput>> {};

TEST_P(EnumerationOfBadInput, FailsWithAReason)
{
    REQUIRE_NTFS();
    const auto& [strategy, input] = GetParam();
    if (strategy == Strategy::FindStreamApi)
        SKIP_WHERE_WINE_HAS_STUBS(strategy);
    ScratchDir dir(testsupport::NtfsTestParent());
    // Gives UnknownStreamType an existing file, so that its failure comes from the stream type and
    // not from a missing file.
    WriteBytes(dir.path() / "file", "content");
    ads::BindStreamFunctions();
    ads::ForceBackupRead = strategy == Strategy::BackupWalk;

    const auto listing = ListStreams(input.path(dir));

    // Done in the test body, as this fixture has no TearDown of its own. ListStreams has already
    // stored the last error in the listing, so the release cannot change what is checked.
    ads::ForceBackupRead = false;
    ads::ReleaseStreamFunctions();
    EXPECT_FALSE(listing.found);
    EXPECT_TRUE(listing.streams.empty());
    EXPECT_NE(std::find(input.reasons.begin(), input.reasons.end(), listing.lastError), input.reasons.end())
        << "last error " << listing.lastError;
    EXPECT_TRUE(listing.closed);
}

// The lambdas capture nothing and so convert to the plain function pointer in BadInput. The name
// of 40000 characters is over the 32767 that Windows allows for a whole path, even in its extended
// form.
const BadInput badInputs[] = {
    {"EmptyPath", [](const ScratchDir&) { return std::u16string(); }, {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND}},
    {"UnknownStreamType", [](const ScratchDir& dir) { return dir.u16("file:x:$FOO"); },
     {ERROR_FILE_NOT_FOUND, ERROR_INVALID_NAME}},
    {"StreamOfMissingFile", [](const ScratchDir& dir) { return dir.u16("missing:s"); },
     {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND}},
    {"PathLongerThanAllowed", [](const ScratchDir& dir) { return dir.u16(std::string(40000, 'n')); },
     {ERROR_PATH_NOT_FOUND, ERROR_FILENAME_EXCED_RANGE}},
};

INSTANTIATE_TEST_SUITE_P(BothStrategies, EnumerationOfBadInput,
                         ::testing::Combine(::testing::Values(Strategy::FindStreamApi, Strategy::BackupWalk),
                                            ::testing::ValuesIn(badInputs)),
                         [](const auto& test) {
                             // Joins both parts of the parameter, for example
                             // BackupWalk_EmptyPath. The texts in what therefore have to be valid
                             // in a test name, without spaces or punctuation.
                             return StrategyName({std::get<0>(test.param), test.index}) + "_" +
                                    std::get<1>(test.param).what;
                         });

// Tests that replace single kernel32 entries over the real volume.
class EnumerationWithFakes : public ::testing::Test {
protected:
    // The tests keep their FakeKernel32 as a local, so it is already destroyed when this runs.
    void TearDown() override
    {
        ads::ForceBackupRead = false;
        ads::ReleaseStreamFunctions();
    }

    // A file with main stream "main" and one alternate stream ZZZ.
    std::u16string MakeFile(const ScratchDir& dir)
    {
        WriteBytes(dir.path() / "f.txt", "main");
        WriteBytes(StreamPath(dir.path() / "f.txt", "ZZZ"), "zz");
        return dir.u16("f.txt");
    }

    // What a full listing of the file from MakeFile gives, with the sizes of "main" and "zz". The
    // two have to be changed together.
    const std::vector<Stream> fileStreams{{u"::$DATA", 4}, {u":ZZZ:$DATA", 2}};
};

TEST_F(EnumerationWithFakes, VersionFiveOneWalksTheBackupStreamWhateverTheFlagSays)
{
    REQUIRE_NTFS();
    SKIP_WHERE_WINE_HAS_STUBS(Strategy::BackupWalk);
    ScratchDir dir(testsupport::NtfsTestParent());
    const std::u16string file = MakeFile(dir);
    testsupport::FakeKernel32 fake;
    fake.ReportVersion(5, 1);
    ads::BindStreamFunctions();
    // A cleared flag asks for the find-stream functions, so only the version can be the reason for
    // the walk.
    ads::ForceBackupRead = false;

    const auto listing = ListStreams(file);

    EXPECT_FALSE(listing.usedFindStreamApi);
    EXPECT_EQ(listing.streams, fileStreams);
    EXPECT_EQ(listing.lastError, ERROR_HANDLE_EOF);
}

TEST_F(EnumerationWithFakes, FlagForcesTheBackupWalkOnVersionTen)
{
    REQUIRE_NTFS();
    SKIP_WHERE_WINE_HAS_STUBS(Strategy::BackupWalk);
    ScratchDir dir(testsupport::NtfsTestParent());
    const std::u16string file = MakeFile(dir);
    testsupport::FakeKernel32 fake;
    fake.ReportVersion(10, 0);
    ads::BindStreamFunctions();
    // Set after the binding, which would clear it again. Version 10.0 alone would choose the
    // find-stream functions, so here the flag must be what leads to the walk.
    ads::ForceBackupRead = true;

    const auto listing = ListStreams(file);

    EXPECT_FALSE(listing.usedFindStreamApi);
    EXPECT_EQ(listing.streams, fileStreams);
}

TEST_F(EnumerationWithFakes, MissingFunctionsGiveCallNotImplementedWithoutFallBack)
{
    REQUIRE_NTFS();
    ScratchDir dir(testsupport::NtfsTestParent());
    const std::u16string file = MakeFile(dir);
    testsupport::FakeKernel32 fake;
    // The lookup finds neither function, so both pointers stay on the stubs. The version is not
    // changed, and the choice of strategy still falls on the find-stream functions.
    fake.HideAllProcs();
    ads::BindStreamFunctions();

    const auto listing = ListStreams(file);

    // The failure is reported as it is: the backup walk could list this file, but it is not tried
    // in place of the missing functions.
    EXPECT_TRUE(listing.usedFindStreamApi);
    EXPECT_FALSE(listing.found);
    EXPECT_EQ(listing.lastError, ERROR_CALL_NOT_IMPLEMENTED);
    EXPECT_TRUE(listing.closed);
}

TEST_F(EnumerationWithFakes, MissingFindNextStopsAfterTheFirstStream)
{
    REQUIRE_NTFS();
    SKIP_WHERE_WINE_HAS_STUBS(Strategy::FindStreamApi);
    ScratchDir dir(testsupport::NtfsTestParent());
    const std::u16string file = MakeFile(dir);
    testsupport::FakeKernel32 fake;
    // FindFirstStreamW is still found and delivers the main stream, while the stub answers the
    // call for the next one.
    fake.HideProcs({"FindNextStreamW"});
    ads::BindStreamFunctions();

    const auto listing = ListStreams(file);

    EXPECT_TRUE(listing.usedFindStreamApi);
    EXPECT_EQ(listing.streams, (std::vector<Stream>{{u"::$DATA", 4}}));
    // This code in place of ERROR_HANDLE_EOF is how a caller can tell that the listing was cut off
    // and that ZZZ is missing from it.
    EXPECT_EQ(listing.lastError, ERROR_CALL_NOT_IMPLEMENTED);
    EXPECT_TRUE(listing.closed);
}

TEST(EnumerationOfAFileInUse, BackupWalkOfAFileHeldWithoutSharingFailsWithSharingViolation)
{
    REQUIRE_NTFS();
    ScratchDir dir(testsupport::NtfsTestParent());
    WriteBytes(dir.path() / "held.txt", "held");
    // Share mode 0 refuses further opens for reading while this handle lives, even from the same
    // process.
    HANDLE held = ::CreateFileW(platform::Wide(dir.u16("held.txt")), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // No binding is needed, as the walk does not go through the find-stream pointers.
    ads::ForceBackupRead = true;

    const auto listing = ListStreams(dir.u16("held.txt"));

    // Flag and handle are put back before the checks, since a plain TEST has no TearDown. The
    // handle also has to be closed before the scratch folder is removed.
    ads::ForceBackupRead = false;
    ::CloseHandle(held);
    EXPECT_FALSE(listing.found);
    EXPECT_EQ(listing.lastError, ERROR_SHARING_VIOLATION);
    EXPECT_TRUE(listing.closed);
}

} // namespace
