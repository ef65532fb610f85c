// The enumeration unit against the kernel32 the program runs on: Windows's
// own (or Wine's), or the stand-in on other hosts.
#include <gtest/gtest.h>

#include "platform/win32.h"
#include "streams/ADSUtils.h"
#include "streams/Kernel32.h"
#include "tests/streams/listing.h"
#include "tests/support/test_volume.h"
#include "tests/support/wine.h"

namespace {

using streamstest::ListStreams;
using testsupport::ScratchDir;

// GetProcAddress's result as the entry type, the way the unit converts it.
template <typename TProc>
TProc SystemExport(const char* name)
{
    const std::u16string kernel32 = u"kernel32.dll";
    HMODULE module = ads::Kernel32().LoadLibraryW(platform::Wide(kernel32));
    const FARPROC found = ads::Kernel32().GetProcAddress(module, name);
    ads::Kernel32().FreeLibrary(module);
    return reinterpret_cast<TProc>(reinterpret_cast<void (*)()>(found));
}

class SystemKernel32 : public ::testing::Test {
protected:
    void TearDown() override
    {
        ads::ReleaseStreamFunctions();
        ads::ForceBackupRead = false;
    }
};

TEST_F(SystemKernel32, BindsTheSystemsOwnFindStreamFunctions)
{
    ads::BindStreamFunctions();

    EXPECT_EQ(ads::FindFirstStreamProc, SystemExport<ads::TFindFirstStreamW>("FindFirstStreamW"));
    EXPECT_EQ(ads::FindNextStreamProc, SystemExport<ads::TFindNextStreamW>("FindNextStreamW"));
    EXPECT_NE(ads::FindFirstStreamProc, &ads::FindFirstStreamStub);
    EXPECT_NE(ads::FindNextStreamProc, &ads::FindNextStreamStub);
}

// Every system the program runs on today reports version 5.2 or later, so
// an enumeration takes the find-stream strategy unless the flag says no.
TEST_F(SystemKernel32, TheRunningSystemGetsTheFindStreamStrategy)
{
    ads::BindStreamFunctions();
    EXPECT_TRUE(ads::FindStreamApiCanExist());

    for (const bool force : {false, true}) {
        ads::ForceBackupRead = force;
        EXPECT_EQ(ListStreams(u"no such item").usedFindStreamApi, !force) << "flag " << force;
    }
}

TEST_F(SystemKernel32, StubsLeaveCallNotImplementedInTheThreadsLastError)
{
    const std::u16string item = u"item";
    WIN32_FIND_STREAM_DATA found{};
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(ads::FindFirstStreamStub(platform::Wide(item), FindStreamInfoStandard, &found, 0),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED));

    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(ads::FindNextStreamStub(INVALID_HANDLE_VALUE, &found));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED));
}

// What the enumeration meets under Wine, whose kernel32 has the functions
// of both strategies as stubs; the tests that need them skip there. Should
// Wine implement them, this fails and those skips can go.
TEST_F(SystemKernel32, UnderWineBothStrategiesMeetStubs)
{
    if (!testsupport::RunningUnderWine())
        GTEST_SKIP() << "only Wine has these stubs";
    REQUIRE_NTFS();
    ScratchDir dir(testsupport::NtfsTestParent());
    testsupport::WriteBytes(dir.path("file"), "main");
    testsupport::WriteBytes(testsupport::StreamPath(dir.path("file"), "ZZZ"), "zz");
    ads::BindStreamFunctions();

    ads::ForceBackupRead = false;
    const auto findStream = ListStreams(dir.u16("file"));
    EXPECT_TRUE(findStream.usedFindStreamApi);
    EXPECT_FALSE(findStream.found);
    EXPECT_EQ(findStream.lastError, static_cast<DWORD>(ERROR_HANDLE_EOF));

    ads::ForceBackupRead = true;
    const auto backupWalk = ListStreams(dir.u16("file"));
    EXPECT_FALSE(backupWalk.usedFindStreamApi);
    EXPECT_FALSE(backupWalk.found);
    EXPECT_EQ(backupWalk.lastError, static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    EXPECT_FALSE(backupWalk.closed) << "the aborting BackupRead is the same stub";
}

} // namespace
