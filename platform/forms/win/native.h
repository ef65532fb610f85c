// The Win32 side of forms and controls: the window handles behind them and
// what the window procedures need to find their way back to them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"
#include "platform/shell.h"

#include <commctrl.h>

namespace forms {

struct TNativeControl {
    HWND Handle = nullptr;
    TControl* Control = nullptr;
    // An edit's or a list box's own window procedure, called after its
    // key filter.
    WNDPROC OwnProc = nullptr;
};

struct TNativeForm {
    // The form this is the window of.
    TForm* Form = nullptr;
    HWND Handle = nullptr;
    HFONT Font = nullptr;
    std::vector<std::unique_ptr<TNativeControl>> Controls;
    // The main form: its close box ends the application's loop.
    bool IsMain = false;
    // The control that had the focus when the form was last deactivated;
    // it gets it back when the form is activated again.
    HWND LastFocus = nullptr;
};

namespace win {

// A window's text, as GetWindowTextW gives it.
std::u16string WindowText(HWND window);

// The form behind a form window, or null.
TForm* FormOf(HWND window);
// The control behind a child window, or null.
TControl* ControlOf(HWND window);
// Every form alive, oldest first.
std::vector<TForm*> LiveForms();

// Builds the window of `form` from its description, without its controls.
void CreateFormWindow(TForm& form, TNativeForm& native);
void DestroyFormWindow(TNativeForm& native);
// Keeps the control of `form` that has the focus, to give it back when the
// form is activated again (disabling a window can take the focus away).
void RememberFocus(TForm& form);
// Places `form` centred on the screen's working area or on its owner.
void CenterForm(const TForm& form);

// Takes one message from the queue through the dialog navigation of the
// form it belongs to; false when the queue held none (`wait`: waits for
// one) or when WM_QUIT came (then `quit` is set and WM_QUIT is reposted).
bool PumpOne(bool wait, bool& quit);
// Handles what waits in the queue now, then returns.
void ProcessWaiting();

// The application's name, for message box titles.
const std::u16string& ApplicationTitle();

} // namespace win

} // namespace forms
