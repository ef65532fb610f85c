// COM as the stand-in needs it: initialization is counted per thread, and
// shell allocations are plain heap blocks.
#include <cstdlib>

#include "platform/posix/shell_api.h"

namespace {
thread_local int comInitCount = 0;
}

HRESULT CoInitialize(LPVOID)
{
    return comInitCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    if (comInitCount > 0)
        --comInitCount;
}

void CoTaskMemFree(LPVOID pv) { std::free(pv); }
