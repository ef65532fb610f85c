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
    // Its name for screen readers where no label gives it one, given
    // through the accessibility service once a screen reader asks
    // (Asked); Named once given, to be cleared before the window goes.
    std::u16string AccessibleName;
    bool HasAccessibleName = false;
    bool Asked = false;
    bool Named = false;
};

struct TNativeForm {
    // The form this is the window of.
    TForm* Form = nullptr;
    HWND Handle = nullptr;
    HFONT Font = nullptr;
    // The DPI the form is laid out for: its monitor's.
    UINT Dpi = 96;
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

// The DPI of the monitor `window` is on (the system's where the system
// knows no other).
UINT WindowDpi(HWND window);
// Pixels at 96 dpi, scaled to `dpi` (MulDiv rounding).
int Scaled(int pixels, UINT dpi);
TBounds ScaledBounds(const TBounds& bounds, UINT dpi);
int ScaledItemHeight(const TControlDef& definition, UINT dpi);
// The outer size of a form window of `style` whose client area is the
// description's at `dpi`.
SIZE FrameSize(const TFormDef& definition, DWORD style, DWORD exStyle, UINT dpi);
// The description's font at `dpi`; the caller deletes it.
HFONT CreateFormFont(const TFormDef& definition, UINT dpi);
// Lays the form out again at `dpi` in the frame the system suggests
// (WM_DPICHANGED).
void ChangeDpi(TForm& form, UINT dpi, const RECT& suggested);

// Gives `control` the name screen readers read for it, where the system's
// accessibility service is there: at once if a screen reader has asked for
// the control, else when one first does (AccessibleNameAsked, on
// WM_GETOBJECT). Cleared again before the window goes.
void SetAccessibleName(TNativeControl& control, const std::u16string& name);
void AccessibleNameAsked(TNativeControl& control);
void ClearAccessibleName(TNativeControl& control);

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
