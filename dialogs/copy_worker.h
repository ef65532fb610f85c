// The thread that makes a copy's system calls, so that a call that blocks
// (a server that stops answering, a disk spinning up) never holds up the
// windows. Opening, creating and finishing are steps the window's thread
// hands over and waits for, letting messages through. The chunks run on
// the worker by themselves: it copies them one after the other, never
// more than CopyChunksAhead ahead of the chunk the window has reached, and
// publishes how many bytes the destination has taken; the window waits
// only for a chunk the worker has not finished yet. The worker owns
// everything its calls touch (both files, the buffer); left alone after a
// Cancel, it finishes its call whenever that returns, closes the files
// itself and ends, touching nothing else.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "platform/win32.h"

namespace dialogs {

constexpr DWORD CopyChunkSize = 4096;

// How many chunks the worker may have copied beyond the one the window has
// reached (1 MiB): what is shown stays close to what was written, and
// neither thread waits for the other at each chunk.
constexpr std::int64_t CopyChunksAhead = 256;

// The end of the copy a call is waiting on.
enum class TCopySide { None, Source, Destination };

// What a wait asks of the window that runs it.
class TCopyWaiter {
public:
    // Handles the pending messages, so the window repaints and its
    // buttons work.
    virtual void LetMessagesThrough() = 0;
    // True ends the wait at once: the step is left to the worker.
    virtual bool CancelRequested() const = 0;
    // `side` has not answered for WaitingShownAfterMs; None once it has.
    virtual void ShowWaiting(TCopySide side) = 0;

protected:
    ~TCopyWaiter() = default;
};

// How long a call may take before the window says who it waits for.
constexpr int WaitingShownAfterMs = 3000;

class TCopyWorker {
public:
    TCopyWorker(const std::u16string& sourcePath, const std::u16string& destinationPath);
    // Ends the worker: at once when it is idle, its files closed; one in a
    // call that does not return is left to end alone, after a short wait.
    ~TCopyWorker();
    TCopyWorker(const TCopyWorker&) = delete;
    TCopyWorker& operator=(const TCopyWorker&) = delete;

    // Each returns false when the user cancelled before the step was done;
    // a step that failed raises its error here.
    bool OpenSource(TCopyWaiter& waiter);
    bool CreateDestination(TCopyWaiter& waiter);
    // Has the worker copy the first `size` bytes of the source in chunks of
    // CopyChunkSize, read and written by it alone, until the end, a
    // failure, or a later step.
    void StartChunks(std::int64_t size);
    // Waits until chunk `index` (from 0) is on the destination; the window
    // has shown the ones before it. `got` is how many bytes of it the
    // source gave (fewer only where the source ended). A failure of this
    // chunk raises its error here.
    bool AwaitChunk(std::int64_t index, DWORD& got, TCopyWaiter& waiter);
    // Flushes and closes the destination, then closes the source.
    bool Finish(TCopyWaiter& waiter);
    // Stops the chunks and closes both without a word, as after a failure.
    bool Release(TCopyWaiter& waiter);

    struct TShared;

private:
    bool Run(int step, TCopyWaiter& waiter);
    bool AwaitStep(TCopyWaiter& waiter);

    std::shared_ptr<TShared> shared_;
    std::thread thread_;
    bool stepPending_ = false;
};

} // namespace dialogs
