// What every window test program sets up once its application exists: a
// wait of the driver that fails is a failure of the running test, and a
// test's waits end with it.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "platform/forms/test_driver.h"

namespace testsupport {

class EndWaitsWithEachTest : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { forms::testdriver::EndWaits(); }
};

inline void SetUpWindowTests()
{
    forms::testdriver::OnWaitFailure([](const std::string& text) { ADD_FAILURE() << text; });
    ::testing::UnitTest::GetInstance()->listeners().Append(new EndWaitsWithEachTest);
}

} // namespace testsupport
