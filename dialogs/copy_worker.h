// The thread that makes a copy's system calls, one step at a time, so that
// a call that blocks (a server that stops answering, a disk spinning up)
// never holds up the windows. The window's thread hands it each step and
// waits for it, letting messages through, until the step is done or the
// user cancels. The worker owns everything its calls touch (both files,
// the buffer); left alone after a Cancel, it finishes its call whenever
// that returns, closes the files itself and ends, touching nothing else.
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
    // Reads `count` bytes of the source and writes those that came; `got`
    // is how many that was (fewer only where the source ended).
    bool CopyChunk(DWORD count, DWORD& got, TCopyWaiter& waiter);
    // Flushes and closes the destination, then closes the source.
    bool Finish(TCopyWaiter& waiter);
    // Closes both without a word, as after a failure.
    bool Release(TCopyWaiter& waiter);

    struct TShared;

private:
    bool Run(int step, TCopyWaiter& waiter);

    std::shared_ptr<TShared> shared_;
    std::thread thread_;
};

} // namespace dialogs
