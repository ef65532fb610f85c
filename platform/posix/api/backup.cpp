// BackupRead and BackupSeek: a file's backup stream, one WIN32_STREAM_ID
// record after another. A read returns bytes of one record only, so data
// never runs into the next head; a seek passes over data without reading
// it and stops at the end of the current record's data.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <unordered_set>

#include <fcntl.h>
#include <unistd.h>

#include "platform/posix/backup_records.h"
#include "platform/posix/volumes/volume_kind.h"
#include "platform/posix/errors.h"
#include "platform/posix/handles.h"
#include "platform/posix/share_modes.h"

using namespace platform::posix;

namespace {

struct BackupContext {
    std::shared_ptr<FileObject> file;
    BackupRecords records;
    std::size_t index = 0;   // the current record
    RecordHead head;         // its head and name bytes
    std::uint64_t pos = 0;   // bytes of it consumed, head and name included
    UniqueFd streamFd;       // its named stream, once opened
    std::optional<std::string> attributeBytes; // its attribute's stream bytes, once read
    const BackupRecord* current = nullptr;     // records.list[index], null past the last

    std::uint64_t end = 0;   // where its data ends, head and name included

    const BackupRecord* Current() const { return current; }
    // Where a named stream's data is read: "file:name".
    std::string StreamPath(const BackupRecord& record) const
    {
        return file->hostPath + ":" + std::string(records.Name(record));
    }
    std::uint64_t DataPos() const { return pos - head.Size(); }
    std::uint64_t DataLeft() const { return pos < head.Size() ? 0 : end - pos; }
    bool CurrentDone() const { return pos >= end; }

    void Enter(std::size_t newIndex)
    {
        index = newIndex;
        current = index < records.list.size() ? &records.list[index] : nullptr;
        pos = 0;
        if (streamFd.valid())
            streamFd.reset();
        if (attributeBytes)
            attributeBytes.reset();
        if (current)
            head.Encode(*current, records.Name(*current));
        else
            head.Clear();
        end = head.Size() + (current ? static_cast<std::uint64_t>(current->size) : 0);
    }
    // Moves past finished records; false at the end of the backup stream.
    bool SettleOnUnfinishedRecord()
    {
        while (Current() && CurrentDone())
            Enter(index + 1);
        return Current() != nullptr;
    }
};

// Contexts handed out and not yet aborted, so a stale or foreign context
// word is refused instead of followed.
class ContextRegistry {
public:
    void Add(BackupContext* context)
    {
        std::lock_guard lock(mutex_);
        live_.insert(context);
    }
    bool Contains(void* context)
    {
        std::lock_guard lock(mutex_);
        return live_.count(static_cast<BackupContext*>(context)) != 0;
    }
    bool Remove(void* context)
    {
        std::lock_guard lock(mutex_);
        if (live_.erase(static_cast<BackupContext*>(context)) == 0)
            return false;
        removals.fetch_add(1, std::memory_order_release);
        return true;
    }
    // How many contexts have ended so far; outside the registry, so a
    // walk's calls read it without the registry's guarded set-up.
    static constinit inline std::atomic<std::uint64_t> removals = 0;

private:
    std::mutex mutex_;
    std::unordered_set<BackupContext*> live_;
};

ContextRegistry& Registry()
{
    static ContextRegistry registry;
    return registry;
}

// A walk's records, kept by its thread for the next walk once it ends: a
// file's thousand streams then take their room from what the last walk
// had, not from the system anew (and given back) on every walk. Records
// grown past a modest file's are let go.
class SpareRecords {
public:
    static BackupRecords Take()
    {
        BackupRecords records = std::move(spare_);
        spare_ = {};
        return records;
    }
    static void GiveBack(BackupRecords&& records)
    {
        if (records.list.capacity() > MaxRecords || records.text.capacity() > MaxBytes)
            return;
        spare_ = std::move(records);
    }

private:
    static constexpr std::size_t MaxRecords = 4096;
    static constexpr std::size_t MaxBytes = 1 << 20;
    static thread_local BackupRecords spare_;
};

thread_local BackupRecords SpareRecords::spare_;

BOOL Abort(LPDWORD count, LPVOID* context)
{
    if (count)
        *count = 0;
    if (context && *context) {
        if (Registry().Remove(*context)) {
            std::unique_ptr<BackupContext> ended(static_cast<BackupContext*>(*context));
            SpareRecords::GiveBack(std::move(ended->records));
        }
        *context = nullptr;
    }
    return TRUE;
}

BackupContext* CreateContext(const std::shared_ptr<FileObject>& file, bool processSecurity, DWORD& error)
{
    if (!file) {
        error = ERROR_INVALID_HANDLE;
        return nullptr;
    }
    auto context = std::make_unique<BackupContext>();
    context->file = file;
    context->records = SpareRecords::Take();
    error = BuildBackupRecords(*file, processSecurity, context->records);
    if (error)
        return nullptr;
    context->Enter(0);
    Registry().Add(context.get());
    return context.release();
}

// The context for a call on the handle's file (null for a handle that is
// none), made on the first read. Null with the last error set.
BackupContext* ContextFor(const std::shared_ptr<FileObject>& file, LPVOID* context, bool mayCreate,
                          bool processSecurity)
{
    if (!*context) {
        if (!mayCreate)
            return Fail(ERROR_INVALID_PARAMETER, nullptr);
        DWORD error = ERROR_SUCCESS;
        auto* created = CreateContext(file, processSecurity, error);
        if (!created)
            return Fail(error, nullptr);
        *context = created;
        return created;
    }
    if (!Registry().Contains(*context))
        return Fail(ERROR_INVALID_PARAMETER, nullptr);
    auto* existing = static_cast<BackupContext*>(*context);
    if (existing->file != file)
        return Fail(ERROR_INVALID_HANDLE, nullptr);
    return existing;
}

// The pair (handle, context) this thread checked last, with the counts of
// removals it was checked under: it holds while no context ended and no
// handle was removed since, so a walk's calls after its first take no lock.
struct CheckedPair {
    HANDLE handle = nullptr;
    LPVOID word = nullptr;
    std::uint64_t contextRemovals = 0;
    std::uint64_t handleRemovals = 0;
};
thread_local constinit CheckedPair lastChecked;

// The full check of a pair the thread has not checked last, kept as the
// new last pair when it holds.
[[gnu::noinline]] BackupContext* CheckWalk(HANDLE handle, LPVOID word, std::uint64_t contextRemovals,
                                           std::uint64_t handleRemovals)
{
    if (!word || !Registry().Contains(word))
        return nullptr;
    auto* context = static_cast<BackupContext*>(word);
    if (!HandleNames(handle, context->file.get()))
        return nullptr;
    lastChecked = {handle, word, contextRemovals, handleRemovals};
    return context;
}

// The context of a walk under way on the file the handle names; null when
// the word is no live context or the handle names another file, which the
// full checks then answer.
inline BackupContext* ContinuedWalk(HANDLE handle, LPVOID word)
{
    const std::uint64_t contextRemovals = ContextRegistry::removals.load(std::memory_order_acquire);
    const std::uint64_t handleRemovals = HandleRemovals();
    const CheckedPair& last = lastChecked;
    if (word && word == last.word && handle == last.handle && contextRemovals == last.contextRemovals
        && handleRemovals == last.handleRemovals)
        return static_cast<BackupContext*>(word);
    return CheckWalk(handle, word, contextRemovals, handleRemovals);
}

// The descriptor that holds the current record's data; -1 with errno set.
int DataDescriptor(BackupContext& context)
{
    const auto& record = *context.Current();
    if (record.source == BackupRecord::Source::MainData)
        return context.file->fd.get();
    if (!context.streamFd.valid()) {
        const std::string path = context.StreamPath(record);
        UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
        if (!fd.valid())
            return -1;
        const DWORD shareError
            = AcquireShareAccess(fd.get(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
        if (shareError) {
            errno = shareError == ERROR_SHARING_VIOLATION ? EBUSY : EIO;
            return -1;
        }
        context.streamFd = std::move(fd);
    }
    return context.streamFd.get();
}

// Copies up to `want` bytes of a stream kept in an attribute, read when
// first asked for; short when the stream shrank since it was listed.
long long ReadAttributeData(BackupContext& context, char* out, std::uint64_t want, DWORD& error)
{
    const auto& record = *context.Current();
    if (!context.attributeBytes) {
        context.attributeBytes = context.records.kind->readStreamBytes(context.file->hostPath,
                                                                      context.records.DetailText(record));
        if (!context.attributeBytes) {
            error = Win32ErrorForAttribute(errno);
            return -1;
        }
    }
    const std::string_view bytes = *context.attributeBytes;
    const std::uint64_t from = std::min<std::uint64_t>(context.DataPos(), bytes.size());
    const std::uint64_t count = std::min<std::uint64_t>(want, bytes.size() - from);
    std::memcpy(out, bytes.data() + from, count);
    return static_cast<long long>(count);
}

// Reads up to `want` data bytes of the current record. Returns the count,
// which is short when the data ended early (it shrank since the list was
// taken), or -1 with the Win32 error in `error`.
long long ReadData(BackupContext& context, char* out, std::uint64_t want, DWORD& error)
{
    const auto& record = *context.Current();
    if (record.source == BackupRecord::Source::Bytes) {
        std::memcpy(out, context.records.Detail(record).data() + context.DataPos(), want);
        return static_cast<long long>(want);
    }
    if (record.source == BackupRecord::Source::Attribute)
        return ReadAttributeData(context, out, want, error);
    if (record.source == BackupRecord::Source::MainData && context.file->pathOnly != PathOnly::No) {
        error = ERROR_CANT_ACCESS_FILE; // nothing of a special file is read
        return -1;
    }
    const int fd = DataDescriptor(context);
    if (fd < 0) {
        const int err = errno;
        error = Win32ErrorForPath(err, context.StreamPath(record));
        return -1;
    }
    std::uint64_t done = 0;
    while (done < want) {
        const ssize_t got = ::pread(fd, out + done, want - done, static_cast<off_t>(context.DataPos() + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = Win32ErrorFromErrno(errno);
            return -1;
        }
        if (got == 0)
            break;
        done += static_cast<std::uint64_t>(got);
    }
    return static_cast<long long>(done);
}

} // namespace

namespace {

// The walk of a call that is not the thread's last checked pair's: the
// handle's file, checked for reading, and its context made on the first
// read or checked. Null with the last error set.
[[gnu::noinline]] BackupContext* StartOrFindReadWalk(HANDLE handle, LPVOID* word, BOOL processSecurity)
{
    const auto file = Lookup<FileObject>(handle);
    if (!file)
        return Fail(ERROR_INVALID_HANDLE, nullptr);
    if (!(file->access & GENERIC_READ))
        return Fail(ERROR_ACCESS_DENIED, nullptr);
    return ContextFor(file, word, true, processSecurity != FALSE);
}

[[gnu::noinline]] BackupContext* FindSeekWalk(HANDLE handle, LPVOID* word)
{
    return ContextFor(Lookup<FileObject>(handle), word, false, false);
}

// Reads on from where the walk stands: the rest of the current record's
// head and name, then of its data, never into the next record.
BOOL ReadOn(BackupContext& context, char* out, DWORD size, DWORD& read)
{
    if (!context.SettleOnUnfinishedRecord() || size == 0)
        return TRUE; // 0 bytes: the end of the backup stream
    std::uint64_t done = 0;
    if (context.pos < context.head.Size()) {
        done = std::min<std::uint64_t>(context.head.Size() - context.pos, size);
        std::memcpy(out, context.head.Bytes() + context.pos, done);
        context.pos += done;
    }
    const auto want = std::min<std::uint64_t>(context.DataLeft(), size - done);
    if (want > 0) {
        DWORD error = ERROR_SUCCESS;
        const long long got = ReadData(context, out + done, want, error);
        if (got < 0 || (got == 0 && done == 0)) {
            read = static_cast<DWORD>(done);
            return Fail(got < 0 ? error : ERROR_HANDLE_EOF, FALSE);
        }
        context.pos += static_cast<std::uint64_t>(got);
        done += static_cast<std::uint64_t>(got);
    }
    read = static_cast<DWORD>(done);
    return TRUE;
}

} // namespace

BOOL BackupRead(HANDLE hFile, LPBYTE lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                BOOL bAbort, BOOL bProcessSecurity, LPVOID* lpContext)
{
    if (bAbort)
        return Abort(lpNumberOfBytesRead, lpContext);
    if (!lpNumberOfBytesRead || !lpContext || (!lpBuffer && nNumberOfBytesToRead > 0))
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    *lpNumberOfBytesRead = 0;
    auto* context = ContinuedWalk(hFile, *lpContext);
    if (!context && !(context = StartOrFindReadWalk(hFile, lpContext, bProcessSecurity)))
        return FALSE;
    return ReadOn(*context, reinterpret_cast<char*>(lpBuffer), nNumberOfBytesToRead, *lpNumberOfBytesRead);
}

BOOL BackupSeek(HANDLE hFile, DWORD dwLowBytesToSeek, DWORD dwHighBytesToSeek, LPDWORD lpdwLowByteSeeked,
                LPDWORD lpdwHighByteSeeked, LPVOID* lpContext)
{
    if (!lpdwLowByteSeeked || !lpdwHighByteSeeked || !lpContext)
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    *lpdwLowByteSeeked = 0;
    *lpdwHighByteSeeked = 0;
    auto* context = ContinuedWalk(hFile, *lpContext);
    if (!context && !(context = FindSeekWalk(hFile, lpContext)))
        return FALSE;
    const std::uint64_t wanted = (std::uint64_t{dwHighBytesToSeek} << 32) | dwLowBytesToSeek;
    const std::uint64_t passed = std::min(wanted, context->DataLeft());
    context->pos += passed;
    *lpdwLowByteSeeked = static_cast<DWORD>(passed & 0xFFFFFFFFu);
    *lpdwHighByteSeeked = static_cast<DWORD>(passed >> 32);
    if (passed < wanted)
        return Fail(ERROR_SEEK, FALSE);
    return TRUE;
}
