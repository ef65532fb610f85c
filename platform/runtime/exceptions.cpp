#include "platform/runtime/exceptions.h"

#include "platform/win32.h"

namespace runtime {

Exception::Exception(std::u16string message)
    : message_(std::move(message)), utf8_(platform::ToUtf8(message_))
{
}

} // namespace runtime
