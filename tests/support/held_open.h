// A path held open by another process, through CreateFileW with the given
// access and share mode, until the object goes or Release() is called.
#pragma once

#include <memory>
#include <string>

#include "platform/win32.h"

namespace testsupport {

class HeldOpen {
public:
    HeldOpen(const std::u16string& path, DWORD access, DWORD shareMode, DWORD flags = 0);
    ~HeldOpen();
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;

    // 0 while the other process holds the path, else the error its open met.
    DWORD error() const { return error_; }
    // Makes the other process close its handle and waits for it to end.
    void Release();

private:
    struct Helper; // the other process and the pipe that keeps it waiting
    std::unique_ptr<Helper> helper_;
    DWORD error_ = ERROR_GEN_FAILURE;
};

} // namespace testsupport
