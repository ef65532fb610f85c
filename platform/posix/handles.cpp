/*
 * Maps handle values to shared kernel objects in one mutex-guarded table, where look-up and
 * removal succeed only if the object's kind matches too. The table holds one share of each object,
 * so removing a handle ends the object only when nobody else holds it. Repeated look-ups of one
 * handle on a thread skip the mutex, as the last answer is kept per thread until the removal count
 * changes.
 */
#include "platform/posix/handles.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace platform::posix {

namespace {

class HandleTable {
public:
    HANDLE Insert(std::shared_ptr<KernelObject> object)
    {
        std::lock_guard lock(mutex_);
        // Values grow by 4 as on Windows and are not reused, so a stale
        // handle never reaches a newer object.
        next_ += 4;
        objects_.emplace(next_, std::move(object));
        return reinterpret_cast<HANDLE>(next_);
    }

    std::shared_ptr<KernelObject> Lookup(HANDLE handle, KernelObject::Kind kind)
    {
        std::lock_guard lock(mutex_);
        const auto it = objects_.find(reinterpret_cast<std::uintptr_t>(handle));
        if (it == objects_.end() || it->second->kind != kind)
            return nullptr;
        return it->second;
    }

    bool Names(HANDLE handle, const KernelObject* object)
    {
        std::lock_guard lock(mutex_);
        const auto it = objects_.find(reinterpret_cast<std::uintptr_t>(handle));
        return it != objects_.end() && it->second.get() == object;
    }

    bool Remove(HANDLE handle, KernelObject::Kind kind)
    {
        // Declared before the lock, so it is destroyed after the mutex is released: if this was
        // the last share, the object's destructor runs without holding up the table.
        std::shared_ptr<KernelObject> removed;
        std::lock_guard lock(mutex_);
        const auto it = objects_.find(reinterpret_cast<std::uintptr_t>(handle));
        if (it == objects_.end() || it->second->kind != kind)
            return false;
        removed = std::move(it->second);
        objects_.erase(it);
        handleRemovals.fetch_add(1, std::memory_order_release);
        return true;
    }

private:
    std::mutex mutex_;
    std::uintptr_t next_ = 0x1000;
    std::unordered_map<std::uintptr_t, std::shared_ptr<KernelObject>> objects_;
};

HandleTable& Table()
{
    static HandleTable table;
    return table;
}

} // namespace

HANDLE InsertHandle(std::shared_ptr<KernelObject> object) { return Table().Insert(std::move(object)); }

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle, KernelObject::Kind kind)
{
    return Table().Lookup(handle, kind);
}

bool HandleNames(HANDLE handle, const KernelObject* object) { return Table().Names(handle, object); }

namespace {

// The last answer of LookupHandleOnThisThread on this thread, and the share
// it keeps of the object. Handle values are never reused, so while no
// handle was removed since, the answer still holds.
struct LastLookUp {
    HANDLE handle = nullptr;
    std::uint64_t removals = 0;
    KernelObject* object = nullptr;
};
constinit thread_local LastLookUp lastLookUp;
thread_local std::shared_ptr<KernelObject> lastLookedUp;

[[gnu::noinline]] KernelObject* LookUpAndKeep(HANDLE handle, KernelObject::Kind kind)
{
    // Read before the look-up: a removal that slips in between leaves the older count here, so the
    // next call sees a mismatch and looks again. Read afterwards, the count would include that
    // removal and a stale answer would pass as current.
    const std::uint64_t removed = HandleRemovals();
    lastLookedUp = LookupHandle(handle, kind);
    lastLookUp = {handle, removed, lastLookedUp.get()};
    return lastLookUp.object;
}

} // namespace

// The pointer is borrowed from this thread's kept share, so it stays valid until the thread's next
// look-up that the kept answer cannot serve, even if another thread removes the handle. A failed
// look-up keeps null and is repeated in full next time.
KernelObject* LookupHandleOnThisThread(HANDLE handle, KernelObject::Kind kind)
{
    const LastLookUp& last = lastLookUp;
    if (last.object && last.handle == handle && last.removals == HandleRemovals() && last.object->kind == kind)
        return last.object;
    return LookUpAndKeep(handle, kind);
}

bool RemoveHandle(HANDLE handle, KernelObject::Kind kind) { return Table().Remove(handle, kind); }

} // namespace platform::posix
