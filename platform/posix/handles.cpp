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
        std::shared_ptr<KernelObject> removed;
        std::lock_guard lock(mutex_);
        const auto it = objects_.find(reinterpret_cast<std::uintptr_t>(handle));
        if (it == objects_.end() || it->second->kind != kind)
            return false;
        removed = std::move(it->second);
        objects_.erase(it);
        removals_.fetch_add(1, std::memory_order_release);
        return true;
    }

    std::uint64_t Removals() const { return removals_.load(std::memory_order_acquire); }

private:
    std::mutex mutex_;
    std::uintptr_t next_ = 0x1000;
    std::atomic<std::uint64_t> removals_ = 0;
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

std::uint64_t HandleRemovals() { return Table().Removals(); }

KernelObject* LookupHandleOnThisThread(HANDLE handle, KernelObject::Kind kind)
{
    // Handle values are never reused, so while no handle was removed the
    // last answer still holds.
    struct LastLookUp {
        HANDLE handle = nullptr;
        std::uint64_t removals = 0;
        std::shared_ptr<KernelObject> object;
    };
    thread_local LastLookUp last;
    const std::uint64_t removals = HandleRemovals();
    if (last.object && last.handle == handle && last.removals == removals && last.object->kind == kind)
        return last.object.get();
    last.object = LookupHandle(handle, kind);
    last.handle = handle;
    last.removals = removals;
    return last.object.get();
}

bool RemoveHandle(HANDLE handle, KernelObject::Kind kind) { return Table().Remove(handle, kind); }

} // namespace platform::posix
