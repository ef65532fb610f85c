// The first line the share helper prints: "open" when its open succeeded,
// "error N" with the open's last-error code when it failed.
#pragma once

#include <string>

#include "platform/win32.h"

namespace testsupport {

// ERROR_SUCCESS for "open", N for "error N", ERROR_GEN_FAILURE for anything
// else (the helper did not start or died).
inline DWORD ShareHelperOpenError(const std::string& line)
{
    if (line == "open")
        return ERROR_SUCCESS;
    if (line.rfind("error ", 0) == 0)
        return static_cast<DWORD>(std::stoul(line.substr(6)));
    return ERROR_GEN_FAILURE;
}

} // namespace testsupport
