#include "dialogs/copy_worker.h"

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

enum Step : int { NoStep, OpenSourceStep, CreateDestinationStep, CopyChunkStep, FinishStep, ReleaseStep };

// A step's end is looked for without sleeping for this long, and the
// worker looks for the next step as long: a chunk through FUSE takes tens
// of microseconds, as long as waking a sleeping thread on a busy machine.
// The looking yields the processor to any other thread that needs it.
constexpr auto SpinFor = std::chrono::microseconds(200);
// How often a wait lets the window's messages through.
constexpr auto PassMessagesEvery = std::chrono::milliseconds(10);
// How long the end of a copy waits for the worker to close its files and
// end before leaving it to finish alone.
constexpr auto CloseWaitOnCancel = std::chrono::milliseconds(100);

template <typename Ready>
bool SpinUntil(Ready ready)
{
    const auto until = Clock::now() + SpinFor;
    while (!ready()) {
        if (Clock::now() > until)
            return false;
        std::this_thread::yield();
    }
    return true;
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
    DWORD Count = 0;
    DWORD Got = 0;
    std::exception_ptr Error;
    std::atomic<TCopySide> Busy{TCopySide::None};

    // The hand-over.
    std::mutex Mutex;
    std::condition_variable Wake;    // for the worker: a step, or the end
    std::condition_variable Done;    // for the window: the step, or the worker, ended
    std::atomic<int> Request{NoStep};
    std::atomic<bool> StepDone{false};
    std::atomic<bool> Quit{false};
    std::atomic<bool> Ended{false};

    void Serve();
    int AwaitRequest();
    void Perform(int step);
    void Signal(std::atomic<bool>& flag);
};

namespace {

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

void TCopyWorker::TShared::Signal(std::atomic<bool>& flag)
{
    {
        std::lock_guard lock(Mutex);
        flag = true;
    }
    Done.notify_one();
}

int TCopyWorker::TShared::AwaitRequest()
{
    const auto asked = [this] { return Quit || Request != NoStep; };
    if (!SpinUntil(asked)) {
        std::unique_lock lock(Mutex);
        Wake.wait(lock, asked);
    }
    return Quit ? NoStep : Request.exchange(NoStep);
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
    case CopyChunkStep:
        Busy = TCopySide::Source;
        Got = ReadChunk(*Source, Buffer.data(), Count);
        Busy = TCopySide::Destination;
        // Only the bytes that came are written, never what a previous
        // chunk left in the buffer.
        Destination->WriteBuffer(Buffer.data(), Got);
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

TCopyWorker::TCopyWorker(const std::u16string& sourcePath, const std::u16string& destinationPath)
    : shared_(std::make_shared<TShared>(sourcePath, destinationPath)),
      thread_([shared = shared_] { shared->Serve(); })
{
}

TCopyWorker::~TCopyWorker()
{
    {
        std::lock_guard lock(shared_->Mutex);
        shared_->Quit = true;
    }
    shared_->Wake.notify_one();
    std::unique_lock lock(shared_->Mutex);
    // An idle worker ends at once, unless closing its files blocks as any
    // call may (a server that no longer answers).
    if (shared_->Done.wait_for(lock, CloseWaitOnCancel, [this] { return shared_->Ended.load(); })) {
        lock.unlock();
        thread_.join();
    } else {
        // It holds its own share of what it uses, and nothing of ours.
        thread_.detach();
    }
}

bool TCopyWorker::Run(int step, TCopyWaiter& waiter)
{
    TShared& shared = *shared_;
    shared.StepDone = false;
    {
        std::lock_guard lock(shared.Mutex);
        shared.Request = step;
    }
    shared.Wake.notify_one();
    const auto done = [&shared] { return shared.StepDone.load(); };
    if (!SpinUntil(done)) {
        TCopySide watched = TCopySide::None;
        bool shown = false;
        auto since = Clock::now();
        for (;;) {
            {
                std::unique_lock lock(shared.Mutex);
                if (shared.Done.wait_for(lock, PassMessagesEvery, done))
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
    }
    if (shared.Error)
        std::rethrow_exception(std::exchange(shared.Error, nullptr));
    return true;
}

bool TCopyWorker::OpenSource(TCopyWaiter& waiter) { return Run(OpenSourceStep, waiter); }

bool TCopyWorker::CreateDestination(TCopyWaiter& waiter) { return Run(CreateDestinationStep, waiter); }

bool TCopyWorker::CopyChunk(DWORD count, DWORD& got, TCopyWaiter& waiter)
{
    shared_->Count = count;
    if (!Run(CopyChunkStep, waiter))
        return false;
    got = shared_->Got;
    return true;
}

bool TCopyWorker::Finish(TCopyWaiter& waiter) { return Run(FinishStep, waiter); }

bool TCopyWorker::Release(TCopyWaiter& waiter) { return Run(ReleaseStep, waiter); }

} // namespace dialogs
