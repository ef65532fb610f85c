#include "dialogs/copy_worker.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/runtime/filestream.h"

namespace dialogs {

namespace {

using Clock = std::chrono::steady_clock;
using runtime::TFileMode;
using runtime::TFileStream;

enum Step : int { NoStep, OpenSourceStep, CreateDestinationStep, ChunksStep, FinishStep, ReleaseStep };

// How often a wait lets the window's messages through. A window waiting
// for a chunk is woken earlier only when the worker is half its lead
// ahead or has stopped: the bar follows the copy within this time.
constexpr auto PassMessagesEvery = std::chrono::milliseconds(10);
// How long the end of a copy waits for the worker to close its files and
// end before leaving it to finish alone.
constexpr auto CloseWaitOnCancel = std::chrono::milliseconds(100);

// Reads until `count` bytes are in or the source has no more.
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

} // namespace

struct TCopyWorker::TShared {
    TShared(const std::u16string& sourcePath, const std::u16string& destinationPath)
        : SourcePath(sourcePath), DestinationPath(destinationPath)
    {
    }

    // What the steps touch: only the worker's thread, or the window's while
    // no step runs.
    const std::u16string SourcePath;
    const std::u16string DestinationPath;
    std::optional<TFileStream> Source;
    std::optional<TFileStream> Destination;
    std::array<std::byte, CopyChunkSize> Buffer{};
    std::int64_t Size = 0;
    std::exception_ptr Error;
    std::atomic<TCopySide> Busy{TCopySide::None};

    // The chunks: what the destination has taken, the chunk the window has
    // reached, and how the worker's run of them ended. ChunkError is set
    // before ChunksStopped and read by the window only after it.
    std::atomic<std::int64_t> Written{0};
    std::atomic<std::int64_t> Reached{0};
    std::atomic<bool> ChunksStopped{false};
    std::atomic<bool> StopChunks{false};
    std::exception_ptr ChunkError;

    // The hand-over. Each side says when it sleeps, so that the other
    // takes the mutex and notifies only then.
    std::mutex Mutex;
    std::condition_variable Wake;    // for the worker: a step, room ahead, or the end
    std::condition_variable Done;    // for the window: the step, a chunk, or the worker, ended
    std::atomic<int> Request{NoStep};
    std::atomic<bool> StepDone{false};
    std::atomic<bool> Quit{false};
    std::atomic<bool> Ended{false};
    std::atomic<bool> WindowSleeps{false};
    std::atomic<bool> WorkerSleeps{false};

    void Serve();
    int AwaitRequest();
    void Perform(int step);
    void CopyChunks();
    bool AwaitRoom(std::int64_t chunk);
    void WakeWindowWhenAhead(std::int64_t chunks);
    void WakeWorkerWhenRoom(std::int64_t reached);
    void Signal(std::atomic<bool>& flag);
    void Tell(std::atomic<bool>& flag);
};

void TCopyWorker::TShared::Signal(std::atomic<bool>& flag)
{
    {
        std::lock_guard lock(Mutex);
        flag = true;
    }
    Done.notify_one();
}

// Sets `flag` for the worker and wakes it.
void TCopyWorker::TShared::Tell(std::atomic<bool>& flag)
{
    {
        std::lock_guard lock(Mutex);
        flag = true;
    }
    Wake.notify_one();
}

int TCopyWorker::TShared::AwaitRequest()
{
    std::unique_lock lock(Mutex);
    Wake.wait(lock, [this] { return Quit || Request != NoStep; });
    return Quit ? NoStep : Request.exchange(NoStep);
}

// Waits until `chunk` is within the lead allowed over the window; false
// when the chunks are to stop.
bool TCopyWorker::TShared::AwaitRoom(std::int64_t chunk)
{
    const auto go = [this, chunk] { return Quit || StopChunks || chunk - Reached < CopyChunksAhead; };
    if (!go()) {
        std::unique_lock lock(Mutex);
        WorkerSleeps = true;
        // The window may be asleep too, waiting for a chunk already done.
        Done.notify_one();
        Wake.wait(lock, go);
        WorkerSleeps = false;
    }
    return !Quit && !StopChunks;
}

// Both flags and counters are sequentially consistent: either the sleeper
// sees the new count before it sleeps, or the other side sees it asleep.
void TCopyWorker::TShared::WakeWindowWhenAhead(std::int64_t chunks)
{
    if (WindowSleeps && chunks - Reached >= CopyChunksAhead / 2) {
        { std::lock_guard lock(Mutex); }
        Done.notify_one();
    }
}

void TCopyWorker::TShared::WakeWorkerWhenRoom(std::int64_t reached)
{
    if (WorkerSleeps && (Written + CopyChunkSize - 1) / CopyChunkSize - reached <= CopyChunksAhead / 2) {
        { std::lock_guard lock(Mutex); }
        Wake.notify_one();
    }
}

void TCopyWorker::TShared::CopyChunks()
{
    std::int64_t written = 0;
    for (std::int64_t chunk = 0; written < Size && AwaitRoom(chunk); ++chunk) {
        const DWORD count = static_cast<DWORD>(std::min<std::int64_t>(CopyChunkSize, Size - written));
        Busy = TCopySide::Source;
        const DWORD got = ReadChunk(*Source, Buffer.data(), count);
        Busy = TCopySide::Destination;
        // Only the bytes that came are written, never what a previous
        // chunk left in the buffer.
        Destination->WriteBuffer(Buffer.data(), got);
        Busy = TCopySide::None;
        written += got;
        Written = written;
        if (got < count)
            break;
        WakeWindowWhenAhead(chunk + 1);
    }
}

void TCopyWorker::TShared::Perform(int step)
{
    switch (step) {
    case OpenSourceStep:
        Busy = TCopySide::Source;
        Source.emplace(SourcePath, TFileMode::OpenReadExclusive);
        break;
    case CreateDestinationStep:
        Busy = TCopySide::Destination;
        Destination.emplace(DestinationPath, TFileMode::Create);
        break;
    case ChunksStep:
        try {
            CopyChunks();
        } catch (...) {
            ChunkError = std::current_exception();
        }
        ChunksStopped = true;
        break;
    case FinishStep:
        Busy = TCopySide::Destination;
        Destination->Flush();
        Destination->Close();
        Destination.reset();
        Busy = TCopySide::Source;
        Source.reset();
        break;
    case ReleaseStep:
        Busy = TCopySide::Destination;
        Destination.reset();
        Busy = TCopySide::Source;
        Source.reset();
        break;
    default: break;
    }
    Busy = TCopySide::None;
}

void TCopyWorker::TShared::Serve()
{
    while (const int step = AwaitRequest()) {
        try {
            Perform(step);
        } catch (...) {
            Error = std::current_exception();
        }
        Busy = TCopySide::None;
        Signal(StepDone);
    }
    // Closed here, also after a Cancel: closing may block as long as any
    // other call.
    Destination.reset();
    Source.reset();
    Signal(Ended);
}

namespace {

// Waits on `shared.Done` until `ready`, letting the window's messages
// through every PassMessagesEvery and naming the side that does not
// answer; false when the user cancels.
template <typename Ready>
bool AwaitWithWindow(TCopyWorker::TShared& shared, Ready ready, TCopyWaiter& waiter)
{
    if (ready())
        return true;
    TCopySide watched = TCopySide::None;
    bool shown = false;
    auto since = Clock::now();
    for (;;) {
        {
            std::unique_lock lock(shared.Mutex);
            shared.WindowSleeps = true;
            const bool came = shared.Done.wait_for(lock, PassMessagesEvery, ready);
            shared.WindowSleeps = false;
            if (came)
                break;
        }
        waiter.LetMessagesThrough();
        if (waiter.CancelRequested())
            return false;
        const TCopySide busy = shared.Busy;
        if (busy != watched) {
            watched = busy;
            since = Clock::now();
            if (std::exchange(shown, false))
                waiter.ShowWaiting(TCopySide::None);
        } else if (!shown && busy != TCopySide::None &&
                   Clock::now() - since > std::chrono::milliseconds(WaitingShownAfterMs)) {
            shown = true;
            waiter.ShowWaiting(busy);
        }
    }
    if (shown)
        waiter.ShowWaiting(TCopySide::None);
    return true;
}

} // namespace

TCopyWorker::TCopyWorker(const std::u16string& sourcePath, const std::u16string& destinationPath)
    : shared_(std::make_shared<TShared>(sourcePath, destinationPath)),
      thread_([shared = shared_] { shared->Serve(); })
{
}

TCopyWorker::~TCopyWorker()
{
    shared_->Tell(shared_->Quit);
    std::unique_lock lock(shared_->Mutex);
    // An idle worker ends at once, one amid the chunks after its current
    // one, unless a call blocks (a server that no longer answers).
    if (shared_->Done.wait_for(lock, CloseWaitOnCancel, [this] { return shared_->Ended.load(); })) {
        lock.unlock();
        thread_.join();
    } else {
        // It holds its own share of what it uses, and nothing of ours.
        thread_.detach();
    }
}

bool TCopyWorker::AwaitStep(TCopyWaiter& waiter)
{
    TShared& shared = *shared_;
    if (!stepPending_)
        return true;
    if (!AwaitWithWindow(shared, [&shared] { return shared.StepDone.load(); }, waiter))
        return false;
    stepPending_ = false;
    if (shared.Error)
        std::rethrow_exception(std::exchange(shared.Error, nullptr));
    return true;
}

bool TCopyWorker::Run(int step, TCopyWaiter& waiter)
{
    TShared& shared = *shared_;
    // Chunks still running end before the next step.
    if (stepPending_)
        shared.Tell(shared.StopChunks);
    if (!AwaitStep(waiter))
        return false;
    shared.StepDone = false;
    {
        std::lock_guard lock(shared.Mutex);
        shared.Request = step;
    }
    shared.Wake.notify_one();
    stepPending_ = true;
    return AwaitStep(waiter);
}

bool TCopyWorker::OpenSource(TCopyWaiter& waiter) { return Run(OpenSourceStep, waiter); }

bool TCopyWorker::CreateDestination(TCopyWaiter& waiter) { return Run(CreateDestinationStep, waiter); }

void TCopyWorker::StartChunks(std::int64_t size)
{
    TShared& shared = *shared_;
    shared.Size = size;
    shared.StepDone = false;
    {
        std::lock_guard lock(shared.Mutex);
        shared.Request = ChunksStep;
    }
    shared.Wake.notify_one();
    stepPending_ = true;
}

bool TCopyWorker::AwaitChunk(std::int64_t index, DWORD& got, TCopyWaiter& waiter)
{
    TShared& shared = *shared_;
    shared.Reached = index;
    shared.WakeWorkerWhenRoom(index);
    const std::int64_t start = index * CopyChunkSize;
    const std::int64_t end = std::min<std::int64_t>(start + CopyChunkSize, shared.Size);
    if (!AwaitWithWindow(shared, [&shared, end] { return shared.Written >= end || shared.ChunksStopped; }, waiter))
        return false;
    // Read after the stop was seen: the last count and the error are in.
    const std::int64_t written = std::min(shared.Written.load(), end);
    if (written < end && shared.ChunkError)
        std::rethrow_exception(std::exchange(shared.ChunkError, nullptr));
    got = static_cast<DWORD>(std::max<std::int64_t>(written - start, 0));
    return true;
}

bool TCopyWorker::Finish(TCopyWaiter& waiter) { return Run(FinishStep, waiter); }

bool TCopyWorker::Release(TCopyWaiter& waiter) { return Run(ReleaseStep, waiter); }

} // namespace dialogs
