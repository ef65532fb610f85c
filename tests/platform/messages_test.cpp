/*
 * Checks the texts FormatMessageW gives for system error codes: the English wording, the returned
 * length and the last error on failure. The table of codes and the unknown code go through one
 * helper with a roomy buffer. The other tests call the function directly, because they need a
 * given buffer size, other flags or a buffer that the call allocates.
 */
#include <gtest/gtest.h>

#include "platform/win32.h"

namespace {

// Ignoring inserts keeps sequences such as %1 as plain text. The row for code 317 relies on it:
// its text holds "0x%1" and "%2", and no arguments are passed.
constexpr DWORD SystemFlags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;

// The string is built from the returned length, not up to a NUL, so a failed call (length 0) gives
// an empty string. The length also goes back through result for the caller to check.
std::u16string Message(DWORD code, DWORD& result)
{
    WCHAR buffer[512] = {};
    // The 512 counts WCHAR units, not bytes, and includes the room for the NUL.
    result = FormatMessageW(SystemFlags, nullptr, code, 0, buffer, 512, nullptr);
    return std::u16string(buffer, result);
}

// The text leaves off the last full stop and the line end, which the test adds. A full stop inside
// the text, as in code 1231, stays in the row.
struct TextCase {
    DWORD code;
    std::u16string text;
};

// GoogleTest finds this by the type's namespace and names a failing row by its code.
void PrintTo(const TextCase& c, std::ostream* out) { *out << "code " << c.code; }

class SystemTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(SystemTextTest, IsTheEnglishTextWithItsLineEnd)
{
    DWORD result = 0;
    EXPECT_EQ(Message(GetParam().code, result), GetParam().text + u".\r\n");
    // The 3 stands for the full stop, CR and LF; the NUL is not counted. For code 5, 16 units of
    // text make 19.
    EXPECT_EQ(result, GetParam().text.size() + 3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SystemTextTest,
    testing::Values(
        TextCase{2, u"The system cannot find the file specified"},
        TextCase{3, u"The system cannot find the path specified"},
        TextCase{5, u"Access is denied"},
        TextCase{6, u"The handle is invalid"},
        TextCase{8, u"Not enough memory resources are available to process this command"},
        TextCase{18, u"There are no more files"},
        TextCase{19, u"The media is write protected"},
        TextCase{21, u"The device is not ready"},
        TextCase{25, u"The drive cannot locate a specific area or track on the disk"},
        TextCase{32, u"The process cannot access the file because it is being used by another process"},
        TextCase{38, u"Reached the end of the file"},
        TextCase{50, u"The request is not supported"},
        TextCase{55, u"The specified network resource or device is no longer available"},
        TextCase{59, u"An unexpected network error occurred"},
        TextCase{64, u"The specified network name is no longer available"},
        TextCase{80, u"The file exists"},
        TextCase{87, u"The parameter is incorrect"},
        TextCase{112, u"There is not enough space on the disk"},
        TextCase{120, u"This function is not supported on this system"},
        TextCase{121, u"The semaphore timeout period has expired"},
        TextCase{122, u"The data area passed to a system call is too small"},
        TextCase{123, u"The filename, directory name, or volume label syntax is incorrect"},
        TextCase{126, u"The specified module could not be found"},
        TextCase{127, u"The specified procedure could not be found"},
        TextCase{183, u"Cannot create a file when that file already exists"},
        TextCase{206, u"The filename or extension is too long"},
        TextCase{317, u"The system cannot find message text for message number 0x%1 in the message file for %2"},
        TextCase{1006, u"The volume for a file has been externally altered so that the opened file is no longer valid"},
        TextCase{1117, u"The request could not be performed because of an I/O device error"},
        TextCase{1225, u"The remote computer refused the network connection"},
        TextCase{1231, u"The network location cannot be reached. For information about network troubleshooting, "
                       u"see Windows Help"},
        TextCase{1232, u"The network location cannot be reached. For information about network troubleshooting, "
                       u"see Windows Help"},
        TextCase{1236, u"The network connection was aborted by the local system"},
        TextCase{1256, u"The remote system is not available. For information about network troubleshooting, see "
                       u"Windows Help"},
        TextCase{1920, u"The file cannot be accessed by the system"},
        TextCase{1921, u"The name of the file cannot be resolved by the system"}));

TEST(FormatMessageTest, UnknownCodeFailsWithMessageNotFound)
{
    // Cleared first, so that the error read at the end must come from this call.
    SetLastError(0);
    // Starts at 1, so that the 0 checked below is known to have been written by the call.
    DWORD result = 1;
    EXPECT_EQ(Message(0x2BADBEEF, result), u"");
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(GetLastError(), ERROR_MR_MID_NOT_FOUND);
}

TEST(FormatMessageTest, TooSmallBufferFailsAndLeavesItAlone)
{
    // "Access is denied.\r\n" is 19 units and needs 20 with its NUL.
    WCHAR buffer[20];
    // A filler other than NUL tells an untouched buffer from one that was emptied or partly
    // written.
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(FormatMessageW(SystemFlags, nullptr, ERROR_ACCESS_DENIED, 0, buffer, 19, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(buffer[0], u'#');
    // With all 20 units offered the text fits exactly: 19 are returned and the NUL takes the last
    // place, index 19.
    EXPECT_EQ(FormatMessageW(SystemFlags, nullptr, ERROR_ACCESS_DENIED, 0, buffer, 20, nullptr), 19u);
    EXPECT_EQ(buffer[19], 0);
}

TEST(FormatMessageTest, AllocatedBufferIsFreedWithLocalFree)
{
    WCHAR* text = nullptr;
    // With the allocate flag the buffer argument is the address of a pointer, hence the cast, and
    // the size 0 is a minimum to allocate, not a capacity.
    const DWORD result = FormatMessageW(SystemFlags | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, ERROR_HANDLE_EOF, 0,
                                        reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text, result), u"Reached the end of the file.\r\n");
    EXPECT_EQ(text[result], 0);
    // The caller owns the allocated text; LocalFree returns null when it has freed it.
    EXPECT_EQ(LocalFree(text), nullptr);
}

TEST(FormatMessageTest, MaxWidthDropsTheLineEnd)
{
    WCHAR buffer[64] = {};
    // The full stop stays and nothing replaces the line end, so 17 units are expected.
    const DWORD result = FormatMessageW(SystemFlags | FORMAT_MESSAGE_MAX_WIDTH_MASK, nullptr, ERROR_ACCESS_DENIED, 0,
                                        buffer, 64, nullptr);
    EXPECT_EQ(std::u16string(buffer, result), u"Access is denied.");
}

TEST(FormatMessageTest, InsertsWithoutArgumentsAreRefused)
{
    WCHAR buffer[256] = {};
    // ERROR_MR_MID_NOT_FOUND is code 317, whose text has inserts. Without the ignore flag they
    // need arguments, and none are given.
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_MR_MID_NOT_FOUND, 0, buffer, 256, nullptr),
              0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

} // namespace
