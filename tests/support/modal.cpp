/*
 * Polls for the active modal widget with timers, which still fire inside a dialog's own event loop
 * while the test's call is blocked there. The public functions differ only in their filter and
 * action: Watch starts the clock, and Poll looks again every 5 ms. The action runs at most once,
 * and a timeout passes silently, so a test must arm the watch before it opens the window.
 */
#include "tests/support/modal.h"

#include <memory>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>

namespace testsupport {

namespace {

using Filter = std::function<bool(QWidget*)>;

void Poll(std::shared_ptr<std::function<void(QWidget*)>> action, Filter wanted,
          std::shared_ptr<QElapsedTimer> clock, int timeoutMs)
{
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->isVisible() && wanted(modal)) {
        (*action)(modal);
        return;
    }
    // Checked only after the match, so a window found on a late look still gets its action.
    if (clock->elapsed() > timeoutMs)
        return;
    QTimer::singleShot(5, [=] { Poll(action, wanted, clock, timeoutMs); });
}

void Watch(std::function<void(QWidget*)> action, Filter wanted, int timeoutMs)
{
    auto shared = std::make_shared<std::function<void(QWidget*)>>(std::move(action));
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QTimer::singleShot(0, [=] { Poll(shared, wanted, clock, timeoutMs); });
}

} // namespace

void WhenModal(std::function<void(QWidget*)> action, QWidget* except, int timeoutMs)
{
    Watch(std::move(action), [except](QWidget* modal) { return modal != except; }, timeoutMs);
}

void WhenModalIs(std::function<bool(QWidget*)> wanted, std::function<void(QWidget*)> action, int timeoutMs)
{
    Watch(std::move(action), std::move(wanted), timeoutMs);
}

// `text` is written later from a timer, so it must outlive the wait.
void WhenMessageBox(QString* text, int timeoutMs)
{
    Watch(
        [text](QWidget* widget) {
            auto* box = static_cast<QMessageBox*>(widget);
            *text = box->text();
            box->accept();
        },
        [](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; }, timeoutMs);
}

} // namespace testsupport
