// The application object: the message loop, letting pending messages
// through, and the default report of an exception that escapes a handler.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace forms {

class TForm;
// The backend's own side of the application (the toolkit's application
// object, or nothing).
struct TNativeApplication;
// Ends it (through the backend).
struct TNativeApplicationDeleter {
    void operator()(TNativeApplication* native) const;
};

class TApplication {
public:
    // The command line is not read: only the program name is passed on.
    TApplication(int argc, char** argv);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Shows the main form and runs the loop until it closes; `whenRunning`,
    // if given, runs once the loop has started.
    int Run(TForm& mainForm, const std::function<void()>& whenRunning = {});

    // Handles the messages waiting in the queue, then returns: those posted
    // to the program's own forms at every call, those of the window system
    // and the timers at least every millisecond.
    static void ProcessMessages();

    // The default report: a message box with the exception's text; the
    // loop then goes on.
    static void HandleException(const std::exception& error);

    // Asks the user `text` in a box titled `title`, with Yes and No, No
    // the default; true when the answer is Yes.
    static bool AskYesNo(const std::u16string& title, const std::u16string& text);

    // The program's name and version as the window system shows them, and
    // the icon every window carries, named as it is among the program's
    // resources. Call once the application object exists.
    static void SetIdentity(std::u16string_view name, std::u16string_view version, std::u16string_view icon);

private:
    std::unique_ptr<TNativeApplication, TNativeApplicationDeleter> native_;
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
