#include "dialogs/streamcopy.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/filestream.h"

namespace dialogs {

namespace {

// " N of M bytes were written; the partial file is left at "PATH"."
std::u16string PartialFileNote(std::int64_t written, std::int64_t size, const std::u16string& destinationPath)
{
    return u". " + platform::Decimal(written) + u" of " + platform::Decimal(size) +
           u" bytes were written; the partial file is left at \"" + runtime::ExpandFileName(destinationPath) +
           u"\".";
}

// Raises the failure being handled again, its message telling what is
// left of the destination.
[[noreturn]] void RaiseWithPartialFile(std::int64_t written, std::int64_t size, const std::u16string& destination)
{
    try {
        throw;
    } catch (const runtime::EReadError& error) {
        throw runtime::EReadError(error.Message() + PartialFileNote(written, size, destination));
    } catch (const runtime::EWriteError& error) {
        throw runtime::EWriteError(error.Message() + PartialFileNote(written, size, destination));
    }
}

[[noreturn]] void RaiseSourceEnded(const std::u16string& sourcePath)
{
    throw runtime::EReadError(runtime::FileErrorMessage(u"Cannot read", sourcePath, ERROR_HANDLE_EOF));
}

// The chunks, copied by the worker while this loop follows them one by
// one, then the flush and close; false when cancelled. `written` follows
// what the destination has taken of the chunks shown.
bool CopyChunks(TCopyWorker& worker, const std::u16string& sourcePath, std::int64_t size, TCopyEvents& events,
                std::int64_t& written)
{
    worker.StartChunks(size);
    std::int64_t remaining = size;
    for (std::int64_t index = 0; remaining > 0 && !events.CancelRequested(); ++index) {
        events.LetMessagesThrough();
        const DWORD chunk = remaining >= CopyChunkSize ? CopyChunkSize : static_cast<DWORD>(remaining);
        DWORD got = 0;
        if (!worker.AwaitChunk(index, got, events))
            return false;
        written += got;
        events.LetMessagesThrough();
        if (got < chunk)
            RaiseSourceEnded(sourcePath);
        remaining -= chunk;
        events.LetMessagesThrough();
        events.ShowPercent(CopyPercent(size, remaining));
    }
    return !events.CancelRequested() && worker.Finish(events);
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
    // The worker opens the source first; the destination is created only
    // when the source opened. A cancelled copy's files are closed by the
    // worker as it ends.
    TCopyWorker worker(sourcePath, destinationPath);
    if (!worker.OpenSource(events) || !worker.CreateDestination(events))
        return;
    std::int64_t written = 0;
    try {
        CopyChunks(worker, sourcePath, size, events, written);
    } catch (...) {
        worker.Release(events);
        RaiseWithPartialFile(written, size, destinationPath);
    }
}

} // namespace dialogs
