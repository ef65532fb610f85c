/*
 * Checks the system messages that SysErrorMessage returns, in two ways. A few codes are compared
 * with their exact English wording, and a longer list is checked only for the shape of the text,
 * which holds whatever wording the message table has. A last test covers a code that has no text
 * at all.
 */
#include "platform/runtime/syserror.h"

#include <gtest/gtest.h>

#include "tests/support/wine.h"

namespace {

struct TextCase {
    DWORD code;
    const char16_t* text;
};

// Makes a failing case show its error code instead of the raw bytes of the struct.
void PrintTo(const TextCase& c, std::ostream* out) { *out << "code " << c.code; }

class SysErrorTextTest : public testing::TestWithParam<TextCase> {};

// The system's English texts, without the ".\r\n" that FormatMessageW gives.
TEST_P(SysErrorTextTest, IsTheSystemTextWithoutItsFullStopAndLineEnd)
{
    SKIP_UNDER_WINE("its message table has its own short texts");
    EXPECT_EQ(runtime::SysErrorMessage(GetParam().code), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, SysErrorTextTest,
    testing::Values(TextCase{ERROR_FILE_NOT_FOUND, u"The system cannot find the file specified"},
                    TextCase{ERROR_SHARING_VIOLATION,
                             u"The process cannot access the file because it is being used by "
                             u"another process"},
                    TextCase{ERROR_HANDLE_EOF, u"Reached the end of the file"},
                    TextCase{ERROR_CALL_NOT_IMPLEMENTED,
                             u"This function is not supported on this system"},
                    TextCase{ERROR_INVALID_NAME,
                             u"The filename, directory name, or volume label syntax is incorrect"}));

// The text must not be empty, as back() has no meaning then; the caller asserts that first.
// Comparing with the space rejects it and the control characters below it in one step, and 0x7F,
// the control character above the letters, needs its own test.
bool EndsCleanly(const std::u16string& text)
{
    const char16_t last = text.back();
    return last > u' ' && last != u'.' && last != 0x7F;
}

class SysErrorTailTest : public testing::TestWithParam<DWORD> {};

// Whatever the message table says, the text comes without its tail.
TEST_P(SysErrorTailTest, IsNotEmptyAndEndsWithoutSpaceControlOrFullStop)
{
    const std::u16string text = runtime::SysErrorMessage(GetParam());
    ASSERT_FALSE(text.empty());
    EXPECT_TRUE(EndsCleanly(text)) << "code " << GetParam();
    // Looks through the whole text, not just its end, so a line break in the middle of a message
    // fails too.
    EXPECT_EQ(text.find(u'\r'), std::u16string::npos);
}

INSTANTIATE_TEST_SUITE_P(Codes, SysErrorTailTest,
                         testing::Values(ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED,
                                         ERROR_SHARING_VIOLATION, ERROR_HANDLE_EOF,
                                         ERROR_NOT_SUPPORTED, ERROR_DISK_FULL,
                                         ERROR_CALL_NOT_IMPLEMENTED, ERROR_ALREADY_EXISTS));

TEST(SysErrorMessageTest, IsEmptyForACodeWithoutText)
{
    // An unknown code yields an empty string, not a placeholder or an exception.
    EXPECT_EQ(runtime::SysErrorMessage(0xDEAD), u"");
}

} // namespace
