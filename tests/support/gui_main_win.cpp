// Test entry for window tests on the native controls: the application
// object lives for the run.
#include <gtest/gtest.h>

#include "platform/forms/application.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    forms::TApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
