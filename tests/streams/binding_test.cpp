// Binding of the find-stream functions, their stubs, the version rule and
// the choice of strategy.
#include <algorithm>

#include <gtest/gtest.h>

#include "streams/ADSUtils.h"
#include "streams/Kernel32.h"
#include "tests/streams/listing.h"
#include "tests/support/fake_kernel32.h"

namespace {

using testsupport::BackupScript;
using testsupport::FakeKernel32;

// The stream function pointers and ForceBackupRead are globals in ads, so a value left by one test
// would reach the next. The fake is a member and not a local, so it still exists while TearDown
// releases the module.
class Binding : public ::testing::Test {
protected:
    void TearDown() override
    {
        ads::ReleaseStreamFunctions();
        // Some tests assign the pointers directly without binding, so the stubs are put back by
        // hand as well as by the release.
        ads::FindFirstStreamProc = &ads::FindFirstStreamStub;
        ads::FindNextStreamProc = &ads::FindNextStreamStub;
        ads::ForceBackupRead = false;
    }

    FakeKernel32 fake;
};

TEST_F(Binding, ModuleThatDoesNotLoadLeavesTheStubsAndNothingToFree)
{
    fake.FailLoadLibrary();

    ads::BindStreamFunctions();
    ads::ReleaseStreamFunctions();

    EXPECT_EQ(ads::FindFirstStreamProc, &ads::FindFirstStreamStub);
    EXPECT_EQ(ads::FindNextStreamProc, &ads::FindNextStreamStub);
    EXPECT_EQ(fake.freedModules(), 0);
}

TEST_F(Binding, LookUpRunsWithoutCriticalErrorBoxesAndRestoresTheModeBefore)
{
    // Differs from SEM_FAILCRITICALERRORS, so a binding that left its own mode behind would fail
    // the last check.
    constexpr UINT modeBefore = 0x8000;
    const UINT callersMode = ads::Kernel32().SetErrorMode(modeBefore);

    ads::BindStreamFunctions();

    EXPECT_EQ(fake.errorModeAtLoad(), SEM_FAILCRITICALERRORS);
    // SetErrorMode returns the mode it replaces, so this one call reads what the binding left and
    // also puts the caller's mode back.
    EXPECT_EQ(ads::Kernel32().SetErrorMode(callersMode), modeBefore);
}

TEST_F(Binding, ReleasePutsTheStubsBackAndFreesTheModuleOnce)
{
    ads::BindStreamFunctions();
    // Set after binding, so that the last check can tell a flag that was reset from one that was
    // never touched.
    ads::ForceBackupRead = true;
    ASSERT_NE(ads::FindFirstStreamProc, &ads::FindFirstStreamStub);
    ASSERT_NE(ads::FindNextStreamProc, &ads::FindNextStreamStub);

    ads::ReleaseStreamFunctions();
    // The second release has no module left to free, so the count below must stay at 1.
    ads::ReleaseStreamFunctions();

    EXPECT_EQ(ads::FindFirstStreamProc, &ads::FindFirstStreamStub);
    EXPECT_EQ(ads::FindNextStreamProc, &ads::FindNextStreamStub);
    EXPECT_EQ(fake.freedModules(), 1);

    ads::BindStreamFunctions();
    EXPECT_FALSE(ads::ForceBackupRead) << "binding starts from the flag's start value";
}

struct VersionCase {
    DWORD major;
    DWORD minor;
    bool canExist;
};

// GoogleTest finds this overload through the parameter's type and prints the case in words when a
// test fails.
void PrintTo(const VersionCase& c, std::ostream* out)
{
    *out << "version " << c.major << "." << c.minor << (c.canExist ? ": can exist" : ": cannot exist");
}

class VersionRule : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionRule, DecidesWhetherTheFindStreamFunctionsCanExist)
{
    const auto [major, minor, canExist] = GetParam();
    FakeKernel32 fake;
    fake.ReportVersion(major, minor);

    EXPECT_EQ(ads::FindStreamApiCanExist(), canExist);
}

// The limit lies between 5.1 and 5.2. Version 6.0 guards the comparison: its minor number is below
// 2, yet the functions can exist, so the minor number may count only when the major number is 5.
INSTANTIATE_TEST_SUITE_P(Versions, VersionRule,
                         ::testing::Values(VersionCase{4, 0, false}, VersionCase{5, 0, false},
                                           VersionCase{5, 1, false}, VersionCase{5, 2, true},
                                           VersionCase{6, 0, true}, VersionCase{6, 1, true},
                                           VersionCase{10, 0, true}),
                         [](const auto& testInfo) {
                             // Test names may not hold a dot, so 5.2 becomes Version5_2.
                             return "Version" + std::to_string(testInfo.param.major) + "_" +
                                    std::to_string(testInfo.param.minor);
                         });

struct StrategyCase {
    DWORD major;
    DWORD minor;
    bool forceBackupRead;
    bool usesFindStreamApi;
};

void PrintTo(const StrategyCase& c, std::ostream* out)
{
    *out << "version " << c.major << "." << c.minor << (c.forceBackupRead ? ", backup read forced" : "")
         << (c.usesFindStreamApi ? ": find-stream functions" : ": backup walk");
}

class StrategyChoice : public ::testing::TestWithParam<StrategyCase> {};

// A find-stream function that reports one stream, for telling the
// strategies apart.
HANDLE WINAPI FindFirstStreamReportingApi(LPCWSTR, STREAM_INFO_LEVELS, LPVOID found, DWORD)
{
    auto* data = static_cast<WIN32_FIND_STREAM_DATA*>(found);
    // Six characters are the five of "::api" and the closing NUL.
    std::copy_n(u"::api", 6, data->cStreamName);
    data->StreamSize.QuadPart = 1;
    // The address of a static is neither null nor INVALID_HANDLE_VALUE, so it passes for an open
    // search. No system object stands behind it, which is why these tests also replace FindClose.
    static char handle;
    return &handle;
}

BOOL WINAPI FindCloseAccepting(HANDLE) { return TRUE; }

TEST_P(StrategyChoice, IsSettledByTheVersionAndTheFlag)
{
    const auto [major, minor, force, usesApi] = GetParam();
    FakeKernel32 fake;
    fake.ReportVersion(major, minor);
    // Both sources are ready with different names, so the name that comes back shows which one was
    // read, independently of UseFindStreamAPI.
    fake.ServeBackupStream(BackupScript().Record(BACKUP_DATA, u"", 2));
    ads::Kernel32().FindClose = &FindCloseAccepting;
    ads::FindFirstStreamProc = &FindFirstStreamReportingApi;
    ads::ForceBackupRead = force;

    ads::TFindStreamData data;
    ASSERT_TRUE(ads::AdsFindFirst(u"item", data));

    EXPECT_EQ(data.UseFindStreamAPI, usesApi);
    EXPECT_EQ(data.Name, usesApi ? u"::api" : u"::$DATA");
    EXPECT_TRUE(ads::AdsFindClose(data));
    ads::FindFirstStreamProc = &ads::FindFirstStreamStub;
    ads::ForceBackupRead = false;
}

// Version 5.1 walks the backup stream with the flag set or cleared. From 5.2 on the flag decides,
// so 5.2 gives the functions when cleared and the walk when set.
INSTANTIATE_TEST_SUITE_P(VersionsAndFlag, StrategyChoice,
                         ::testing::Values(StrategyCase{5, 1, false, false}, StrategyCase{5, 1, true, false},
                                           StrategyCase{5, 2, false, true}, StrategyCase{5, 2, true, false},
                                           StrategyCase{10, 0, false, true}, StrategyCase{10, 0, true, false}),
                         [](const auto& testInfo) {
                             const StrategyCase& c = testInfo.param;
                             return "Version" + std::to_string(c.major) + "_" + std::to_string(c.minor) +
                                    (c.forceBackupRead ? "_BackupReadForced" : "_FlagCleared");
                         });

// The find-stream functions fill all 296 characters of cStreamName.
HANDLE WINAPI FindFirstStreamWithoutNul(LPCWSTR, STREAM_INFO_LEVELS, LPVOID found, DWORD)
{
    auto* data = static_cast<WIN32_FIND_STREAM_DATA*>(found);
    // No NUL is left in the field, so a reader that searched for one without a bound would run
    // past the end of the structure.
    std::fill(std::begin(data->cStreamName), std::end(data->cStreamName), u'x');
    data->StreamSize.QuadPart = 7;
    static char handle;
    return &handle;
}

BOOL WINAPI FindNextStreamWithoutNul(HANDLE, LPVOID found)
{
    auto* data = static_cast<WIN32_FIND_STREAM_DATA*>(found);
    // Letter and size differ from those of the first call, so a result left over from it cannot
    // pass for the second.
    std::fill(std::begin(data->cStreamName), std::end(data->cStreamName), u'y');
    data->StreamSize.QuadPart = 8;
    return TRUE;
}

TEST_F(Binding, NameWithoutNulInItsWholeFieldYieldsExactly296Characters)
{
    fake.ReportVersion(10, 0);
    ads::Kernel32().FindClose = &FindCloseAccepting;
    ads::FindFirstStreamProc = &FindFirstStreamWithoutNul;
    ads::FindNextStreamProc = &FindNextStreamWithoutNul;
    ads::TFindStreamData data;

    ASSERT_TRUE(ads::AdsFindFirst(u"item", data));
    // A length of 295 would mean that the last character was given up for a terminator, and a
    // longer one that memory behind the field was read.
    EXPECT_EQ(data.Name, std::u16string(296, u'x'));
    EXPECT_EQ(data.Size, 7);
    ASSERT_TRUE(ads::AdsFindNext(data));
    EXPECT_EQ(data.Name, std::u16string(296, u'y'));
    EXPECT_EQ(data.Size, 8);
    EXPECT_TRUE(ads::AdsFindClose(data));
}

} // namespace
