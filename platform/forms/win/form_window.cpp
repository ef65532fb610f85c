// The form window: a top-level window of our own class with a fixed dialog
// frame, the system menu holding Move and Close, the form's font, and a
// window procedure that routes the controls' notifications to their events.
#include <algorithm>

#include "platform/forms/backend.h"
#include "platform/forms/win/native.h"
#include "platform/wide.h"

namespace forms::win {

namespace {

constexpr wchar_t FormClass[] = L"VelmoraForm";
// The form paints its face under its controls too: a bevel draws only its
// etched frame, so the face must show inside it.
constexpr DWORD FormStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD FormExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

// The native sides of the forms alive, oldest first.
std::vector<TNativeForm*>& Forms()
{
    static std::vector<TNativeForm*> forms;
    return forms;
}

void Notify(TControl& control, WORD code)
{
    if (auto* button = dynamic_cast<TButton*>(&control); button && code == BN_CLICKED)
        backend::ButtonClicked(*button);
    else if (auto* list = dynamic_cast<TListBox*>(&control); list && code == LBN_DBLCLK)
        backend::RowDoubleClicked(*list);
}

// The dialog manager's own messages to a window it navigates (DM_GETDEFID
// and its neighbours) are not the form's.
bool IsFormMessage(UINT msg)
{
    return msg == WM_DROPFILES || (msg >= WM_USER + 3 && msg <= 0xBFFF);
}

void OnClose(TForm& form)
{
    if (form.IsModal()) {
        form.SetModalResult(mrCancel);
        return;
    }
    ShowWindow(form.Handle(), SW_HIDE);
    if (form.Native().IsMain)
        PostQuitMessage(0);
}

LRESULT OnCommand(TForm& form, WPARAM wParam, LPARAM lParam)
{
    if (lParam) {
        if (TControl* control = ControlOf(reinterpret_cast<HWND>(lParam)))
            Notify(*control, HIWORD(wParam));
        return 0;
    }
    // Escape, through the dialog navigation, asks a modal form to cancel.
    if (LOWORD(wParam) == IDCANCEL && form.IsModal())
        form.SetModalResult(mrCancel);
    return 0;
}

// The button Enter presses: the focused button, else the form's default
// button; none when the form has neither.
const TControl* EnterButton(const TForm& form)
{
    const TControl* focused = ControlOf(GetFocus());
    if (focused && &focused->Form() == &form && focused->Kind() == TControlKind::Button)
        return focused;
    for (const TControlDef& definition : form.Definition().Controls)
        if (definition.Kind == TControlKind::Button && definition.Default)
            return form.FindControl(definition.Name);
    return nullptr;
}

// The answer to the dialog navigation's DM_GETDEFID: the id of the button
// Enter presses, if it can be pressed.
LRESULT DefaultButtonId(const TForm& form)
{
    const TControl* button = EnterButton(form);
    if (!button || !button->Enabled())
        return 0;
    return MAKELRESULT(GetDlgCtrlID(button->Native().Handle), DC_HASDEFID);
}

// The focus goes back to the control that had it, or to the first one Tab
// reaches.
void RestoreFocus(TForm& form)
{
    HWND window = form.Handle();
    HWND last = form.Native().LastFocus;
    const bool usable = last && IsWindow(last) && IsChild(window, last) && IsWindowEnabled(last) &&
                        IsWindowVisible(last);
    HWND target = usable ? last : GetNextDlgTabItem(window, nullptr, FALSE);
    if (target)
        SetFocus(target);
}

void OnActivate(TForm& form, bool active)
{
    if (active)
        RestoreFocus(form);
    else
        RememberFocus(form);
}

LRESULT CALLBACK FormProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    TForm* form = FormOf(window);
    if (!form)
        return DefWindowProcW(window, msg, wParam, lParam);
    switch (msg) {
    case WM_COMMAND:
        return OnCommand(*form, wParam, lParam);
    case WM_CLOSE:
        OnClose(*form);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(form->Native().Font);
    case WM_DPICHANGED:
        ChangeDpi(*form, LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case DM_GETDEFID:
        return DefaultButtonId(*form);
    case WM_ACTIVATE:
        OnActivate(*form, LOWORD(wParam) != WA_INACTIVE);
        return 0;
    case WM_SETFOCUS:
        RestoreFocus(*form);
        return 0;
    default:
        break;
    }
    if (IsFormMessage(msg)) {
        TMessage message{msg, wParam, lParam, 0};
        form->Dispatch(message);
        return message.Result;
    }
    return DefWindowProcW(window, msg, wParam, lParam);
}

void RegisterFormClass()
{
    static const bool registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = FormProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hIcon = LoadIconW(windowClass.hInstance, L"IDI_ICON1");
        windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = FormClass;
        return RegisterClassExW(&windowClass) != 0;
    }();
    (void)registered;
}

std::wstring WideCopy(std::u16string_view text) { return {text.begin(), text.end()}; }

// Only Move and Close: the frame can be neither sized, minimized nor
// maximized, so the menu offers none of that (nor anything a system adds).
void TrimSystemMenu(HWND window)
{
    HMENU menu = GetSystemMenu(window, FALSE);
    for (int position = GetMenuItemCount(menu) - 1; position >= 0; --position) {
        const UINT command = GetMenuItemID(menu, position);
        const bool separator = GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION) & MF_SEPARATOR;
        if (command != SC_MOVE && command != SC_CLOSE && !separator)
            DeleteMenu(menu, static_cast<UINT>(position), MF_BYPOSITION);
    }
    // A separator left first or last, or two in a row, goes too.
    for (int position = GetMenuItemCount(menu) - 1; position >= 0; --position) {
        const auto isSeparator = [&](int at) {
            return GetMenuState(menu, static_cast<UINT>(at), MF_BYPOSITION) & MF_SEPARATOR;
        };
        const int count = GetMenuItemCount(menu);
        if (isSeparator(position) &&
            (position == 0 || position == count - 1 || (position + 1 < count && isSeparator(position + 1))))
            DeleteMenu(menu, static_cast<UINT>(position), MF_BYPOSITION);
    }
}

} // namespace

void RememberFocus(TForm& form)
{
    HWND focus = GetFocus();
    if (focus && IsChild(form.Handle(), focus))
        form.Native().LastFocus = focus;
}

TForm* FormOf(HWND window)
{
    if (!window)
        return nullptr;
    for (const TNativeForm* native : Forms())
        if (native->Handle == window)
            return native->Form;
    return nullptr;
}

std::vector<TForm*> LiveForms()
{
    std::vector<TForm*> forms;
    for (const TNativeForm* native : Forms())
        forms.push_back(native->Form);
    return forms;
}

void CreateFormWindow(TForm& form, TNativeForm& native)
{
    RegisterFormClass();
    const TFormDef& definition = form.Definition();
    SIZE frame = FrameSize(definition, FormStyle, FormExStyle, native.Dpi);
    HWND owner = form.Owner() ? form.Owner()->Handle() : nullptr;
    native.Handle = CreateWindowExW(FormExStyle, FormClass, WideCopy(definition.Caption).c_str(), FormStyle,
                                    CW_USEDEFAULT, CW_USEDEFAULT, frame.cx, frame.cy, owner, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
    if (!native.Handle)
        throw std::runtime_error("the window of a form cannot be created");
    Forms().push_back(&native);
    TrimSystemMenu(native.Handle);
    // Sized for the DPI of the monitor the window came up on.
    native.Dpi = WindowDpi(native.Handle);
    frame = FrameSize(definition, FormStyle, FormExStyle, native.Dpi);
    SetWindowPos(native.Handle, nullptr, 0, 0, frame.cx, frame.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    native.Font = CreateFormFont(definition, native.Dpi);
    SendMessageW(native.Handle, WM_SETFONT, reinterpret_cast<WPARAM>(native.Font), FALSE);
}

void DestroyFormWindow(TNativeForm& native)
{
    auto& forms = Forms();
    forms.erase(std::remove(forms.begin(), forms.end(), &native), forms.end());
    for (const auto& control : native.Controls)
        ClearAccessibleName(*control);
    if (native.Handle)
        DestroyWindow(native.Handle);
    if (native.Font)
        DeleteObject(native.Font);
}

void CenterForm(const TForm& form)
{
    RECT area{};
    if (form.Definition().Position == TPosition::OwnerFormCenter && form.Owner())
        GetWindowRect(form.Owner()->Handle(), &area);
    else
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    RECT frame{};
    GetWindowRect(form.Handle(), &frame);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const int left = area.left + (area.right - area.left - width) / 2;
    const int top = area.top + (area.bottom - area.top - height) / 2;
    SetWindowPos(form.Handle(), nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace forms::win
