// Window tests' helpers over the forms test driver, for every backend.
#pragma once

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/forms/test_driver.h"
#include "platform/wide.h"

namespace testsupport {

// The control `name` of `form`, of the kind T; a test of a form that lacks
// it fails with the name.
template <typename T>
T& Get(const forms::TForm& form, std::u16string_view name)
{
    auto* control = dynamic_cast<T*>(form.FindControl(name));
    if (!control)
        throw std::logic_error("no control " + platform::ToUtf8(name));
    return *control;
}

// Sets the box as a user does: a click when it is not as wanted.
inline void SetChecked(forms::TCheckBox& box, bool checked)
{
    if (forms::testdriver::IsChecked(box) != checked)
        forms::testdriver::Click(box);
}

// Calls `action` with the next modal form that `wanted` accepts once it
// is up; looks again while one it does not accept is up. Gives up after
// `timeoutMs`.
inline void WhenModalIs(std::function<bool(forms::TForm&)> wanted, std::function<void(forms::TForm&)> action,
                        int timeoutMs = forms::testdriver::WaitLimitMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    forms::testdriver::WhenModal(
        [=](forms::TForm& form) {
            if (wanted(form)) {
                action(form);
                return;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() > 0)
                WhenModalIs(wanted, action, static_cast<int>(left.count()));
        },
        nullptr, timeoutMs);
}

} // namespace testsupport
