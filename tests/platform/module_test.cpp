/*
 * Checks loading a library by name, looking up its exports, the reported system version and the
 * error mode. Tests that hide an export or change the version do so through platform::testseam,
 * whose settings last beyond the call that makes them, so the fixture resets them after each test.
 */
#include <gtest/gtest.h>

#include "platform/testseam.h"

namespace {

class ModuleTest : public testing::Test {
protected:
    // Runs even when an ASSERT ends the test early, so a hidden export or a version of 5.1 can't
    // reach the next test.
    void TearDown() override { platform::testseam::Reset(); }
};

TEST_F(ModuleTest, LoadsKernel32ByNameInAnyCase)
{
    // The name matches in any case, and with or without its extension.
    for (const char16_t* name : {u"kernel32.dll", u"KERNEL32.DLL", u"Kernel32"}) {
        HMODULE module = LoadLibraryW(name);
        EXPECT_NE(module, nullptr);
        EXPECT_TRUE(FreeLibrary(module));
    }
    SetLastError(0);
    EXPECT_EQ(LoadLibraryW(u"user33.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST_F(ModuleTest, ExportsTheFunctionsByName)
{
    HMODULE kernel32 = LoadLibraryW(u"kernel32.dll");
    const FARPROC first = GetProcAddress(kernel32, "FindFirstStreamW");
    const FARPROC next = GetProcAddress(kernel32, "FindNextStreamW");
    // The lookup must give the very function this test is linked with. Both sides become void*
    // because FARPROC and the function's own type can't be compared directly.
    EXPECT_EQ(reinterpret_cast<void*>(first), reinterpret_cast<void*>(&FindFirstStreamW));
    EXPECT_EQ(reinterpret_cast<void*>(next), reinterpret_cast<void*>(&FindNextStreamW));
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(kernel32, "BackupSeek")), reinterpret_cast<void*>(&BackupSeek));
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(kernel32, "FindFirstStreamA"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_EQ(GetProcAddress(kernel32, "findfirststreamw"), nullptr); // names are case-sensitive
    FreeLibrary(kernel32);
}

TEST_F(ModuleTest, HiddenExportIsNotFoundUntilReset)
{
    HMODULE kernel32 = LoadLibraryW(u"kernel32.dll");
    platform::testseam::HideExport("FindNextStreamW");
    EXPECT_EQ(GetProcAddress(kernel32, "FindNextStreamW"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_NE(GetProcAddress(kernel32, "FindFirstStreamW"), nullptr);
    // Resetting inside the test, ahead of TearDown, shows that the same module handle finds the
    // export again.
    platform::testseam::Reset();
    EXPECT_NE(GetProcAddress(kernel32, "FindNextStreamW"), nullptr);
    FreeLibrary(kernel32);
}

TEST_F(ModuleTest, VersionIsTenUnlessTheSeamSaysOtherwise)
{
    OSVERSIONINFOW info{};
    // The caller must fill in the size before the call. The second call below reuses info, so it
    // also relies on the first one leaving this field valid.
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExW(&info));
    EXPECT_EQ(info.dwMajorVersion, 10u);
    EXPECT_EQ(info.dwMinorVersion, 0u);
    EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
    platform::testseam::SetReportedVersion(5, 1);
    ASSERT_TRUE(GetVersionExW(&info));
    EXPECT_EQ(info.dwMajorVersion, 5u);
    EXPECT_EQ(info.dwMinorVersion, 1u);
}

TEST_F(ModuleTest, VersionNeedsTheStructureSize)
{
    OSVERSIONINFOW info{};
    // A size one byte short is already refused.
    info.dwOSVersionInfoSize = sizeof info - 1;
    EXPECT_FALSE(GetVersionExW(&info));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST_F(ModuleTest, ErrorModeReturnsThePreviousMode)
{
    // Each call returns the mode set by the one before it, so the second sees
    // SEM_FAILCRITICALERRORS and the third sees 0. The third also puts the starting mode back.
    const UINT original = SetErrorMode(SEM_FAILCRITICALERRORS);
    EXPECT_EQ(SetErrorMode(0), SEM_FAILCRITICALERRORS);
    EXPECT_EQ(SetErrorMode(original), 0u);
}

TEST_F(ModuleTest, ForeignModuleHandleIsRefused)
{
    // The address of a local is not null, yet LoadLibraryW never gave it out, so a mere null check
    // would not refuse it.
    int notAModule = 0;
    EXPECT_EQ(GetProcAddress(reinterpret_cast<HMODULE>(&notAModule), "FindFirstStreamW"), nullptr);
    EXPECT_FALSE(FreeLibrary(reinterpret_cast<HMODULE>(&notAModule)));
}

} // namespace
