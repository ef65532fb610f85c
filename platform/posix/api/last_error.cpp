/*
 * Keeps a separate last error code for each thread, initially zero.
 */
#include "platform/posix/win32_api.h"

namespace {
thread_local DWORD lastError = 0;
}

DWORD GetLastError() { return lastError; }

void SetLastError(DWORD dwErrCode) { lastError = dwErrCode; }
