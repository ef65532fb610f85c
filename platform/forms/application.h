// The application object: the message loop, letting pending messages
// through, and the default report of an exception that escapes a handler.
#pragma once

#include <exception>
#include <utility>

#include <QApplication>

namespace forms {

class TForm;

class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);

    // Shows the main form and runs the loop until it closes.
    int Run(TForm& mainForm);

    // Handles the events waiting in the queue, then returns: the events
    // posted to the program's objects at every call, those of the window
    // system and the timers at least every millisecond.
    static void ProcessMessages();

    // The default report: a message box with the exception's text; the
    // loop then goes on.
    static void HandleException(const std::exception& error);

    bool notify(QObject* receiver, QEvent* event) override;
};

// Runs a handler; an exception that escapes it gets the default report.
template <typename Handler>
void Guarded(Handler&& handler)
{
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& error) {
        TApplication::HandleException(error);
    } catch (...) {
        TApplication::HandleException(std::runtime_error("Unknown exception"));
    }
}

} // namespace forms
