// The copy that saves a stream to a file: a listed number of bytes moved in
// 4096-byte chunks, with the window kept alive between the steps and a
// percentage shown after each chunk. The system calls run on a worker of
// their own (copy_worker.h), so that one that blocks never holds up the
// window. No window code here; the progress dialog supplies the events.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/copy_worker.h"
#include "platform/win32.h"

namespace dialogs {

// What the copy asks of the window that runs it: besides the waits'
// needs (TCopyWaiter), where the copy stands.
class TCopyEvents : public TCopyWaiter {
public:
    // The percentage after each chunk.
    virtual void ShowPercent(int percent) = 0;

protected:
    ~TCopyEvents() = default;
};

// Share of `total` done when `remaining` bytes are left, in whole percent
// (truncated), but at least 1 as soon as any byte is done.
int CopyPercent(std::int64_t total, std::int64_t remaining);

// Copies the first `size` bytes of `sourcePath` into `destinationPath`,
// created anew, and has the destination flush and close them: returning
// without an exception and without a cancel means every byte is there.
// Both are opened without sharing and closed on every path. Opening or
// creating fails with EFOpenError / EFCreateError; a failed read, write,
// flush or close ends the copy with EReadError / EWriteError, as does a
// source that ends before `size` bytes; after the destination was
// created, their message says how many bytes were written and that the
// partial file is left where it is. Messages are let through three times
// per chunk and while a call takes long; a cancel ends the copy at once,
// also in a call that blocks, and keeps what was written.
void CopyStream(const std::u16string& sourcePath, const std::u16string& destinationPath,
                std::int64_t size, TCopyEvents& events);

} // namespace dialogs
