/*
 * Fetches the system's text for an error code into a fixed buffer and trims its end.
 */
#include "platform/runtime/syserror.h"

namespace runtime {

namespace {

bool IsTrimmedTail(char16_t c) { return c <= u' ' || c == u'.' || c == 0x7F; }

} // namespace

std::u16string SysErrorMessage(DWORD code)
{
    WCHAR buffer[256 + 1] = {};
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, buffer, 256, nullptr);
    std::u16string text = platform::FromWideBounded(buffer, length);
    // "Access is denied.\r\n" loses the line feed, the carriage return and then the full stop.
    while (!text.empty() && IsTrimmedTail(text.back()))
        text.pop_back();
    return text;
}

} // namespace runtime
