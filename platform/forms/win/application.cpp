// The application: the common controls, the message loop with the dialog
// navigation (Tab, Escape) for every form, and the default report of an
// escaped exception in a message box.
#include "platform/forms/backend.h"

#include "platform/forms/win/native.h"
#include "platform/wide.h"

namespace forms {

struct TNativeApplication {};

namespace win {

namespace {

// A message posted to the main form once the loop runs.
UINT RunningMessage()
{
    static const UINT message = RegisterWindowMessageW(L"VelmoraLoopRunning");
    return message;
}

std::function<void()>& WhenRunning()
{
    static std::function<void()> action;
    return action;
}

// The form a message's window belongs to: the navigation runs in it.
HWND FormWindowOf(HWND window)
{
    HWND top = window ? GetAncestor(window, GA_ROOT) : nullptr;
    return top && FormOf(top) ? top : nullptr;
}

} // namespace

// Marks where ProcessMessages stops: what is posted meanwhile waits for the
// next call, so a handler that posts again cannot keep it going for ever.
UINT ProcessedUpTo()
{
    static const UINT message = RegisterWindowMessageW(L"VelmoraProcessedUpTo");
    return message;
}

namespace {

void Handle(MSG& msg)
{
    if (!msg.hwnd && msg.message == ProcessedUpTo())
        return;
    if (!msg.hwnd && msg.message == RunningMessage()) {
        if (auto action = std::move(WhenRunning()))
            Guarded(action);
        return;
    }
    HWND form = FormWindowOf(msg.hwnd);
    if (form && IsDialogMessageW(form, &msg))
        return;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

} // namespace

bool PumpOne(bool wait, bool& quit)
{
    MSG msg{};
    if (wait) {
        if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
            quit = true;
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
    } else if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        return false;
    } else if (msg.message == WM_QUIT) {
        quit = true;
        PostQuitMessage(static_cast<int>(msg.wParam));
        return false;
    }
    Handle(msg);
    return true;
}

namespace {

// The next posted message. A look that handles a message sent from another
// thread (another program's window taking the activation sends
// WM_ACTIVATEAPP and WM_NCACTIVATE) may come back empty although posted
// messages wait (Wine then looks for sent messages only): while a mark of
// ours is still in the queue, posted messages wait for certain, and the
// queue is asked again, a bounded number of times.
bool MarkWaits()
{
    MSG mark{};
    return PeekMessageW(&mark, nullptr, ProcessedUpTo(), ProcessedUpTo(), PM_NOREMOVE | PM_QS_POSTMESSAGE) != 0;
}

bool PeekPosted(MSG& msg)
{
    constexpr int MostEmptyLooks = 256;
    for (int look = 0; look < MostEmptyLooks; ++look) {
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE | PM_QS_POSTMESSAGE | PM_QS_SENDMESSAGE))
            return true;
        if (!MarkWaits() && !(HIWORD(GetQueueStatus(QS_ALLPOSTMESSAGE)) & QS_ALLPOSTMESSAGE))
            return false;
    }
    return false;
}

} // namespace

// Posted messages up to the mark, the timers that are due, then the window
// system's input and painting that are waiting.
void ProcessWaiting()
{
    PostThreadMessageW(GetCurrentThreadId(), ProcessedUpTo(), 0, 0);
    MSG msg{};
    while (PeekPosted(msg)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        if (!msg.hwnd && msg.message == ProcessedUpTo())
            break;
        Handle(msg);
    }
    // Timers come after every posted message, so after the mark too.
    while (PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE))
        Handle(msg);
    constexpr int MostInputAtOnce = 256;
    for (int i = 0; i < MostInputAtOnce &&
                    PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE | PM_QS_INPUT | PM_QS_PAINT | PM_QS_SENDMESSAGE);
         ++i)
        Handle(msg);
}

std::u16string& Title()
{
    static std::u16string title;
    return title;
}

const std::u16string& ApplicationTitle() { return Title(); }

} // namespace win

namespace backend {

TNativeApplication* NewApplication(char*)
{
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    return new TNativeApplication;
}

void DestroyApplication(TNativeApplication* application) { delete application; }

int Run(TNativeApplication&, TForm& mainForm, const std::function<void()>& whenRunning)
{
    mainForm.Native().IsMain = true;
    mainForm.Show();
    if (whenRunning) {
        win::WhenRunning() = whenRunning;
        PostThreadMessageW(GetCurrentThreadId(), win::RunningMessage(), 0, 0);
    }
    bool quit = false;
    while (!quit && mainForm.Visible())
        win::PumpOne(true, quit);
    // The WM_QUIT that ended this loop is not for an outer one.
    MSG msg{};
    PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    mainForm.Native().IsMain = false;
    return 0;
}

void ProcessMessages() { win::ProcessWaiting(); }

void ShowErrorBox(const std::u16string& text)
{
    HWND active = GetActiveWindow();
    MessageBoxW(active, platform::Wide(text), platform::Wide(win::ApplicationTitle()), MB_OK | MB_ICONERROR);
}

bool AskYesNo(const std::u16string& title, const std::u16string& text)
{
    return MessageBoxW(GetActiveWindow(), platform::Wide(text), platform::Wide(title),
                       MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

// The name titles the message boxes. The version and the icon are the
// executable's own resources (its resource script), which every form's
// window class already carries.
void SetIdentity(std::u16string_view name, std::u16string_view, std::u16string_view)
{
    win::Title() = std::u16string(name);
}

} // namespace backend

} // namespace forms
