// A callable passed down a call and called there, without the copy and
// the allocation std::function may make: it refers to the caller's
// callable, which must outlive the call it is passed to (a lambda written
// as the argument does).
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace platform::posix {

template <typename Signature>
class FunctionRef;

template <typename Result, typename... Args>
class FunctionRef<Result(Args...)> {
public:
    template <typename Callable>
        requires(!std::is_same_v<std::remove_cvref_t<Callable>, FunctionRef>
                 && std::is_object_v<std::remove_reference_t<Callable>>
                 && std::is_invocable_r_v<Result, Callable&, Args...>)
    FunctionRef(Callable&& callable) noexcept // implicit, as std::function converts
        : object_(const_cast<void*>(static_cast<const void*>(std::addressof(callable)))),
          call_([](void* object, Args... args) -> Result {
              return std::invoke(*static_cast<std::remove_reference_t<Callable>*>(object),
                                 std::forward<Args>(args)...);
          })
    {
    }

    Result operator()(Args... args) const { return call_(object_, std::forward<Args>(args)...); }

private:
    void* object_;
    Result (*call_)(void*, Args...);
};

} // namespace platform::posix
