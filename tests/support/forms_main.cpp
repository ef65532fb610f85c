// The entry of the window tests: the application object of the forms
// vocabulary lives for the whole run, whatever the backend.
#include <gtest/gtest.h>

#include "platform/forms/application.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    forms::TApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
