// Test entry for window tests: the application object lives for the run.
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/forms/application.h"
#include "tests/support/window_tests.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Window tests draw off screen unless told otherwise.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    forms::TApplication app(argc, argv);
    testsupport::SetUpWindowTests();
    return RUN_ALL_TESTS();
}
