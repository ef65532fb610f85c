// COM as the stand-in needs it: initialization is counted per thread, and
// shell allocations are plain heap blocks.
#include <cstdlib>

#include "platform/posix/shell_api.h"
#include "platform/shell_testseam.h"

namespace {
thread_local int comInitCount = 0;
std::function<void()> uninitializeWatcher;
} // namespace

HRESULT CoInitialize(LPVOID)
{
    return comInitCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    if (comInitCount > 0)
        --comInitCount;
    if (uninitializeWatcher)
        uninitializeWatcher();
}

void platform::testseam::WatchCoUninitialize(std::function<void()> watcher)
{
    uninitializeWatcher = std::move(watcher);
}

void CoTaskMemFree(LPVOID pv) { std::free(pv); }
