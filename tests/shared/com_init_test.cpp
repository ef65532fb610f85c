/*
 * Checks that shared::InitializeCom and UninitializeCom balance on one thread, with CoInitialize's
 * own result as the probe.
 */
#include <gtest/gtest.h>

#include "platform/shell.h"
#include "shared/com_init.h"

namespace {

// Whether COM is already initialized on this thread, leaving it as it was.
bool ComIsInitialized()
{
    // S_FALSE means COM was already initialized, yet that call counts too, so either success needs
    // its CoUninitialize.
    const HRESULT result = CoInitialize(nullptr);
    if (SUCCEEDED(result))
        CoUninitialize();
    return result == S_FALSE;
}

TEST(ComInitTest, InitializesForTheThreadAndUninitializesAtTheEnd)
{
    ASSERT_FALSE(ComIsInitialized());
    shared::InitializeCom();
    EXPECT_TRUE(ComIsInitialized());
    shared::UninitializeCom();
    EXPECT_FALSE(ComIsInitialized());
}

TEST(ComInitTest, UninitializingWithoutInitializingLeavesOthersAlone)
{
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    shared::UninitializeCom();
    EXPECT_TRUE(ComIsInitialized());
    CoUninitialize();
}

} // namespace
