#include "dialogs/streamcopy.h"

#include <array>
#include <cstddef>

#include "platform/runtime/exceptions.h"
#include "platform/runtime/filestream.h"

namespace dialogs {

namespace {

using runtime::TFileMode;
using runtime::TFileStream;

// Reads until `count` bytes are in or the source has no more; returns the
// number of bytes read.
DWORD ReadChunk(TFileStream& source, std::byte* buffer, DWORD count)
{
    DWORD got = 0;
    while (got < count) {
        const DWORD read = source.Read(buffer + got, count - got);
        if (read == 0)
            break;
        got += read;
    }
    return got;
}

[[noreturn]] void RaiseSourceEnded(const TFileStream& source, std::int64_t copied, std::int64_t size)
{
    throw runtime::EReadError(runtime::FileErrorMessage(u"Cannot read", source.FileName(), ERROR_HANDLE_EOF) +
                              u": " + platform::Decimal(copied) + u" of " + platform::Decimal(size) +
                              u" bytes were copied.");
}

} // namespace

int CopyPercent(std::int64_t total, std::int64_t remaining)
{
    if (total <= 0)
        return 0;
    const std::int64_t done = total - remaining;
    const std::int64_t percent = done * 100 / total;
    return static_cast<int>(percent == 0 && done > 0 ? 1 : percent);
}

void CopyStream(const std::u16string& sourcePath, const std::u16string& destinationPath,
                std::int64_t size, TCopyEvents& events)
{
    // Declared in this order, the destination closes first, then the source.
    TFileStream source(sourcePath, TFileMode::OpenReadExclusive);
    TFileStream destination(destinationPath, TFileMode::Create);
    std::array<std::byte, CopyChunkSize> buffer;
    std::int64_t remaining = size;
    while (remaining > 0 && !events.CancelRequested()) {
        events.LetMessagesThrough();
        const DWORD chunk = remaining >= CopyChunkSize ? CopyChunkSize : static_cast<DWORD>(remaining);
        const DWORD got = ReadChunk(source, buffer.data(), chunk);
        events.LetMessagesThrough();
        // Only the bytes that came are written, never what a previous
        // chunk left in the buffer.
        destination.WriteBuffer(buffer.data(), got);
        if (got < chunk)
            RaiseSourceEnded(source, size - remaining + got, size);
        remaining -= chunk;
        events.LetMessagesThrough();
        events.ShowPercent(CopyPercent(size, remaining));
    }
}

} // namespace dialogs
