/*
 * Maps handle values to shared kernel objects for the whole process. The free functions at the end
 * pass their calls to one table, whose mutex is held during each operation. A lookup hands out a
 * share of the object, so an object in use outlives the removal of its handle by another thread.
 */
#include "platform/posix/handles.h"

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
        // The first handle is 0x1004, as the counter is raised before it is used.
        objects_.emplace(next_, std::move(object));
        return reinterpret_cast<HANDLE>(next_);
    }

    std::shared_ptr<KernelObject> Lookup(HANDLE handle, KernelObject::Kind kind)
    {
        std::lock_guard lock(mutex_);
        const auto it = objects_.find(reinterpret_cast<std::uintptr_t>(handle));
        // A handle of another kind is treated like an unknown one. The Lookup template relies on
        // this check when it casts the result to the concrete type.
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
        // Declared before the lock so that it is destroyed after it: if this was the last share,
        // the object's destructor runs with the mutex already released.
        std::shared_ptr<KernelObject> removed;
        std::lock_guard lock(mutex_);
        const auto it = objects_.find(reinterpret_cast<std::uintptr_t>(handle));
        if (it == objects_.end() || it->second->kind != kind)
            return false;
        removed = std::move(it->second);
        objects_.erase(it);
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

bool RemoveHandle(HANDLE handle, KernelObject::Kind kind) { return Table().Remove(handle, kind); }

} // namespace platform::posix
