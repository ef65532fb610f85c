// The controls of a form, each a child window of a standard class (the
// common controls for the status and progress bars), made from its
// description, its events passed to the shared code that runs the handlers.
#include <stdexcept>

#include "platform/forms/backend.h"
#include "platform/forms/win/native.h"
#include "platform/wide.h"

namespace forms {

namespace {

// Child ids start above the dialog manager's IDOK and IDCANCEL.
constexpr int FirstControlId = 100;

struct TWindowKind {
    const wchar_t* ClassName;
    DWORD Style;
    DWORD ExStyle;
};

TWindowKind KindOf(TControlKind kind)
{
    switch (kind) {
    case TControlKind::Label:
        // Paths show "&" as it is; long text is clipped, not wrapped.
        return {L"STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0};
    case TControlKind::ListBox:
        return {L"LISTBOX", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL,
                WS_EX_CLIENTEDGE};
    case TControlKind::CheckBox:
        return {L"BUTTON", BS_AUTOCHECKBOX, 0};
    case TControlKind::Button:
        return {L"BUTTON", BS_PUSHBUTTON, 0};
    case TControlKind::Edit:
        return {L"EDIT", ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
    case TControlKind::StatusBar:
        return {STATUSCLASSNAMEW, CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER, 0};
    case TControlKind::ProgressBar:
        return {PROGRESS_CLASSW, PBS_SMOOTH, 0};
    case TControlKind::Bevel:
        return {L"STATIC", SS_ETCHEDFRAME, 0};
    }
    throw std::logic_error("unknown control kind");
}

// Labels, bevels and the bars never take the focus.
bool TakesFocus(TControlKind kind)
{
    return kind == TControlKind::ListBox || kind == TControlKind::CheckBox || kind == TControlKind::Button ||
           kind == TControlKind::Edit;
}

// A typed character goes to the edit's OnKeyPress first; 0 discards it.
LRESULT CALLBACK EditProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* native = reinterpret_cast<TNativeControl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (msg == WM_CHAR) {
        auto key = static_cast<char16_t>(wParam);
        if (!backend::CharacterTyped(*static_cast<TEdit*>(native->Control), key))
            return 0;
        wParam = key;
    }
    return CallWindowProcW(native->OwnProc, window, msg, wParam, lParam);
}

// A control named through the accessibility service gets its name when a
// screen reader first asks for it.
LRESULT CALLBACK NamedProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* native = reinterpret_cast<TNativeControl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (msg == WM_GETOBJECT)
        win::AccessibleNameAsked(*native);
    return CallWindowProcW(native->OwnProc, window, msg, wParam, lParam);
}

bool IsEnterDown(const MSG* msg) { return msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN; }

// A key pressed in a list box goes to its OnKeyDown first; 0 discards it.
// A list box with a handler asks the dialog navigation for Enter too.
LRESULT CALLBACK ListProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* native = reinterpret_cast<TNativeControl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    auto* list = static_cast<TListBox*>(native->Control);
    if (msg == WM_GETOBJECT)
        win::AccessibleNameAsked(*native);
    if (msg == WM_GETDLGCODE && list->OnKeyDown && IsEnterDown(reinterpret_cast<const MSG*>(lParam)))
        return CallWindowProcW(native->OwnProc, window, msg, wParam, lParam) | DLGC_WANTMESSAGE;
    if (msg == WM_KEYDOWN) {
        auto key = static_cast<WORD>(wParam);
        if (!backend::KeyDown(*list, key))
            return 0;
        wParam = key;
    }
    return CallWindowProcW(native->OwnProc, window, msg, wParam, lParam);
}

void Configure(TNativeControl& native, const TControlDef& definition, const TNativeForm& form)
{
    HWND window = native.Handle;
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(form.Font), FALSE);
    switch (definition.Kind) {
    case TControlKind::ListBox:
        SendMessageW(window, LB_SETITEMHEIGHT, 0, win::ScaledItemHeight(definition, form.Dpi));
        break;
    case TControlKind::StatusBar:
        SendMessageW(window, SB_SIMPLE, TRUE, 0);
        break;
    case TControlKind::ProgressBar:
        SendMessageW(window, PBM_SETRANGE32, 0, definition.Max);
        SendMessageW(window, PBM_SETSTEP, 1, 0);
        break;
    default:
        break;
    }
}

HWND CreateChild(const TNativeForm& form, const TControlDef& definition, int id)
{
    const TWindowKind kind = KindOf(definition.Kind);
    DWORD style = WS_CHILD | WS_VISIBLE | kind.Style;
    if (definition.Kind == TControlKind::Button && definition.Default)
        style |= BS_DEFPUSHBUTTON;
    if (definition.TabOrder >= 0 && TakesFocus(definition.Kind))
        style |= WS_TABSTOP;
    const std::wstring caption(definition.Caption.begin(), definition.Caption.end());
    const TBounds bounds = win::ScaledBounds(definition.Bounds, form.Dpi);
    return CreateWindowExW(kind.ExStyle, kind.ClassName, caption.c_str(), style, bounds.Left, bounds.Top,
                           bounds.Width, bounds.Height, form.Handle, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleW(nullptr), nullptr);
}

} // namespace

namespace win {

TControl* ControlOf(HWND window)
{
    auto* native = reinterpret_cast<TNativeControl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return native && native->Handle == window && FormOf(GetParent(window)) ? native->Control : nullptr;
}

} // namespace win

namespace backend {

TNativeControl& NewControl(TNativeForm& form, const TControlDef& definition)
{
    auto control = std::make_unique<TNativeControl>();
    const int id = FirstControlId + static_cast<int>(form.Controls.size());
    control->Handle = CreateChild(form, definition, id);
    if (!control->Handle)
        throw std::runtime_error("a control of a form cannot be created");
    SetWindowLongPtrW(control->Handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control.get()));
    Configure(*control, definition, form);
    if (!definition.AccessibleName.empty())
        win::SetAccessibleName(*control, std::u16string(definition.AccessibleName));
    form.Controls.push_back(std::move(control));
    return *form.Controls.back();
}

// Clicks and double-clicks come to the form as WM_COMMAND; only the key
// filters of an edit and a list box, and the controls named through the
// accessibility service, need the control's own window procedure.
void Connect(TControl& control)
{
    TNativeControl& native = control.Native();
    native.Control = &control;
    const bool named = native.HasAccessibleName || control.Kind() == TControlKind::StatusBar;
    WNDPROC filter = control.Kind() == TControlKind::Edit      ? EditProc
                     : control.Kind() == TControlKind::ListBox ? ListProc
                     : named                                   ? NamedProc
                                                               : nullptr;
    if (filter)
        native.OwnProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(native.Handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(filter)));
}

// The label stands directly before the control in window order
// (SetTabOrder), which is how the system names a control by its label.
void SetLabel(TLabel&, TControl&) {}

} // namespace backend

} // namespace forms
