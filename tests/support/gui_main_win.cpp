// Test entry for window tests on the native controls: the application
// object lives for the run.
#include <gtest/gtest.h>

#include "platform/forms/application.h"
#include "tests/support/window_tests.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    forms::TApplication app(argc, argv);
    testsupport::SetUpWindowTests();
    return RUN_ALL_TESTS();
}
