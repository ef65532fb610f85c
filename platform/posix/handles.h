// The process's handle table. A HANDLE is an opaque number that names a
// kernel object here; it is never an address or a file descriptor.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/posix/win32_api.h"

namespace platform::posix {

struct KernelObject {
    enum class Kind { File, FindStream, FindFile };
    explicit KernelObject(Kind k) : kind(k) {}
    virtual ~KernelObject() = default;
    const Kind kind;
};

// Adds an object and returns its new handle.
HANDLE InsertHandle(std::shared_ptr<KernelObject> object);

// The object behind a handle if it is of the given kind, else null.
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle, KernelObject::Kind kind);

template <typename T>
std::shared_ptr<T> Lookup(HANDLE handle)
{
    return std::static_pointer_cast<T>(LookupHandle(handle, T::ObjectKind));
}

// The object behind a handle of the given kind, as LookupHandle, for use
// within the calling function: the calling thread keeps a share of it
// until its next call, and while no handle has been removed since, asking
// for the same handle again takes no lock. Meant for objects that hold
// memory only (one closed meanwhile may stay until that next call).
KernelObject* LookupHandleOnThisThread(HANDLE handle, KernelObject::Kind kind);

// How many handles have been removed so far; a caller that checked a
// handle may trust its check while this has not changed. Read inline: a
// walk's every call asks.
inline constinit std::atomic<std::uint64_t> handleRemovals = 0;
inline std::uint64_t HandleRemovals() { return handleRemovals.load(std::memory_order_acquire); }

// Whether the handle names `object` now: a check for a caller that holds
// the object already, without taking a share of it.
bool HandleNames(HANDLE handle, const KernelObject* object);

// Removes a handle of the given kind; false when there is none. The object
// goes when its last user lets go of it.
bool RemoveHandle(HANDLE handle, KernelObject::Kind kind);

} // namespace platform::posix
