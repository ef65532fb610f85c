// Driving modal windows from a test: the action runs once the next modal
// window (a dialog or a message box) is up and its loop is running.
#pragma once

#include <functional>

#include <QWidget>

namespace testsupport {

// Calls `action` with the active modal widget as soon as one other than
// `except` appears; gives up after `timeoutMs`.
void WhenModal(std::function<void(QWidget*)> action, QWidget* except = nullptr, int timeoutMs = 10000);

// Calls `action` with the active modal widget as soon as one that `wanted`
// accepts is up; gives up after `timeoutMs`.
void WhenModalIs(std::function<bool(QWidget*)> wanted, std::function<void(QWidget*)> action,
                 int timeoutMs = 10000);

// Closes the next message box that appears, keeping its text in `text`.
void WhenMessageBox(QString* text, int timeoutMs = 10000);

} // namespace testsupport
