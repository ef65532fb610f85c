// The copy that saves a stream to a file: a listed number of bytes moved in
// 4096-byte chunks from one fixed buffer, with the window kept alive between
// the steps and a percentage shown after each chunk. No window code here;
// the progress dialog supplies the events.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32.h"

namespace dialogs {

constexpr DWORD CopyChunkSize = 4096;

// What the copy asks of the window that runs it.
class TCopyEvents {
public:
    // Handles the pending messages, so the window repaints and its
    // buttons work; called three times per chunk.
    virtual void LetMessagesThrough() = 0;
    // Tested before each chunk; true ends the copy there.
    virtual bool CancelRequested() const = 0;
    // The percentage after each chunk.
    virtual void ShowPercent(int percent) = 0;

protected:
    ~TCopyEvents() = default;
};

// Share of `total` done when `remaining` bytes are left, in whole percent
// (truncated), but at least 1 as soon as any byte is done.
int CopyPercent(std::int64_t total, std::int64_t remaining);

// Copies the first `size` bytes of `sourcePath` into `destinationPath`,
// created anew. Both are opened without sharing and closed on every path.
// Opening or creating fails with EFOpenError / EFCreateError; a failed
// read or write ends the copy with EReadError / EWriteError; a source that
// ends before `size` bytes ends it with EReadError saying how many bytes
// were copied. A cancelled copy keeps what it wrote.
void CopyStream(const std::u16string& sourcePath, const std::u16string& destinationPath,
                std::int64_t size, TCopyEvents& events);

} // namespace dialogs
