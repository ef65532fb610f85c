// Small helpers shared by the stand-in's tests.
#pragma once

#include <filesystem>
#include <string>

#include "platform/win32.h"
#include "tests/support/test_volume.h"

namespace platformtest {

using testsupport::U16;

// A file handle closed when the guard goes.
class HandleGuard {
public:
    explicit HandleGuard(HANDLE handle) : handle_(handle) {}
    ~HandleGuard()
    {
        if (valid())
            CloseHandle(handle_);
    }
    HandleGuard(const HandleGuard&) = delete;
    HandleGuard& operator=(const HandleGuard&) = delete;
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

inline HANDLE Open(const std::u16string& path, DWORD access, DWORD share, DWORD disposition = OPEN_EXISTING,
                   DWORD flags = 0)
{
    return CreateFileW(platform::Wide(path), access, share, nullptr, disposition, flags, nullptr);
}

} // namespace platformtest
