// Tests of the Windows build also run under Wine, whose kernel32 leaves out
// parts of what Windows does (its find-stream and backup functions are
// stubs). A test that Wine cannot serve skips there with the reason.
#pragma once

#include <gtest/gtest.h>

namespace testsupport {

// True when this Windows program runs under Wine; false on Windows itself
// and in the host build.
bool RunningUnderWine();

} // namespace testsupport

#define SKIP_UNDER_WINE(reason)                                                 \
    do {                                                                        \
        if (testsupport::RunningUnderWine())                                    \
            GTEST_SKIP() << "not served by Wine: " << (reason);                 \
    } while (0)
