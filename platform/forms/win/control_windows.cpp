// The controls of a form, each a child window of a standard class (the
// common controls for the status and progress bars), made from its
// description and placed in the form's Tab order.
#include <algorithm>
#include <stdexcept>


#include "platform/forms/application.h"
#include "platform/forms/win/native.h"
#include "platform/wide.h"

namespace forms::win {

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

// A control object whose constructor the form may call.
template <typename T>
class TMade final : public T {
public:
    TMade(TForm& form, const TControlDef& definition, TNativeControl& native) : T(form, definition, native) {}
};

std::unique_ptr<TControl> MakeControl(TForm& form, const TControlDef& definition, TNativeControl& native)
{
    switch (definition.Kind) {
    case TControlKind::Label: return std::make_unique<TMade<TLabel>>(form, definition, native);
    case TControlKind::ListBox: return std::make_unique<TMade<TListBox>>(form, definition, native);
    case TControlKind::CheckBox: return std::make_unique<TMade<TCheckBox>>(form, definition, native);
    case TControlKind::Button: return std::make_unique<TMade<TButton>>(form, definition, native);
    case TControlKind::Edit: return std::make_unique<TMade<TEdit>>(form, definition, native);
    case TControlKind::StatusBar: return std::make_unique<TMade<TStatusBar>>(form, definition, native);
    case TControlKind::ProgressBar: return std::make_unique<TMade<TProgressBar>>(form, definition, native);
    case TControlKind::Bevel: return std::make_unique<TMade<TBevel>>(form, definition, native);
    }
    throw std::logic_error("unknown control kind");
}

// A typed character goes to the edit's OnKeyPress first; 0 discards it.
LRESULT CALLBACK EditProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* native = reinterpret_cast<TNativeControl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (msg == WM_CHAR) {
        auto* edit = static_cast<TEdit*>(native->Control);
        auto key = static_cast<char16_t>(wParam);
        if (edit->OnKeyPress)
            Guarded([&] { edit->OnKeyPress(edit, key); });
        if (key == 0)
            return 0;
        wParam = key;
    }
    return CallWindowProcW(native->EditProc, window, msg, wParam, lParam);
}

void Configure(TNativeControl& native, const TControlDef& definition, HFONT font)
{
    HWND window = native.Handle;
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    switch (definition.Kind) {
    case TControlKind::ListBox:
        SendMessageW(window, LB_SETITEMHEIGHT, 0, definition.ItemHeight > 0 ? definition.ItemHeight : 14);
        break;
    case TControlKind::StatusBar:
        SendMessageW(window, SB_SIMPLE, TRUE, 0);
        break;
    case TControlKind::ProgressBar:
        SendMessageW(window, PBM_SETRANGE32, 0, definition.Max);
        SendMessageW(window, PBM_SETSTEP, 1, 0);
        break;
    case TControlKind::Edit:
        native.EditProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditProc)));
        break;
    default:
        break;
    }
}

// Tab visits the controls in the order of their windows: those with a Tab
// position first, by it, then the rest in description order.
std::vector<const TControlDef*> CreationOrder(std::span<const TControlDef> definitions)
{
    std::vector<const TControlDef*> order;
    for (const auto& definition : definitions)
        order.push_back(&definition);
    std::stable_sort(order.begin(), order.end(), [](const TControlDef* a, const TControlDef* b) {
        const bool aTab = a->TabOrder >= 0;
        const bool bTab = b->TabOrder >= 0;
        if (aTab != bTab)
            return aTab;
        return aTab && a->TabOrder < b->TabOrder;
    });
    return order;
}

HWND CreateChild(HWND parent, const TControlDef& definition, int id)
{
    const TWindowKind kind = KindOf(definition.Kind);
    DWORD style = WS_CHILD | WS_VISIBLE | kind.Style;
    if (definition.TabOrder >= 0)
        style |= WS_TABSTOP;
    const std::wstring caption(definition.Caption.begin(), definition.Caption.end());
    const TBounds& bounds = definition.Bounds;
    return CreateWindowExW(kind.ExStyle, kind.ClassName, caption.c_str(), style, bounds.Left, bounds.Top,
                           bounds.Width, bounds.Height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleW(nullptr), nullptr);
}

} // namespace

void CreateControls(TForm& form, TNativeForm& native, std::vector<std::unique_ptr<TControl>>& controls)
{
    int id = FirstControlId;
    HWND previous = HWND_TOP;
    for (const TControlDef* definition : CreationOrder(form.Definition().Controls)) {
        auto control = std::make_unique<TNativeControl>();
        control->Handle = CreateChild(native.Handle, *definition, id++);
        if (!control->Handle)
            throw std::runtime_error("a control of a form cannot be created");
        SetWindowPos(control->Handle, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previous = control->Handle;
        SetWindowLongPtrW(control->Handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control.get()));
        auto object = MakeControl(form, *definition, *control);
        control->Control = object.get();
        Configure(*control, *definition, native.Font);
        native.Controls.push_back(std::move(control));
        controls.push_back(std::move(object));
    }
    // FindControl goes by description order.
    std::vector<std::unique_ptr<TControl>> ordered;
    for (const auto& definition : form.Definition().Controls)
        for (auto& control : controls)
            if (control && &control->Definition() == &definition)
                ordered.push_back(std::move(control));
    controls = std::move(ordered);
}

TControl* ControlOf(HWND window)
{
    for (TForm* form : LiveForms())
        for (const auto& native : form->Native().Controls)
            if (native->Handle == window)
                return native->Control;
    return nullptr;
}

} // namespace forms::win
