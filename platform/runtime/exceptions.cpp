/*
 * Stores each message in UTF-16 and UTF-8, so that what() can return a pointer that lives as long
 * as the exception.
 */
#include "platform/runtime/exceptions.h"

#include "platform/win32.h"

namespace runtime {

Exception::Exception(std::u16string message)
    : message_(std::move(message)), utf8_(platform::ToUtf8(message_))
{
}

std::u16string ReportText(const std::exception& error)
{
    const auto* own = dynamic_cast<const Exception*>(&error);
    return own ? own->Message() : platform::FromUtf8(error.what());
}

} // namespace runtime
