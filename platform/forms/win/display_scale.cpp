// The display scale: descriptions are in pixels at 96 dpi, and the windows
// are per-monitor DPI aware (the manifest says so), so a form scales its
// frame, its controls' bounds, its font and its list rows by the DPI of the
// monitor it is on, and again when the system moves it to another DPI.
// The DPI functions of Windows 10 are looked up at run time: Windows 7 and 8
// have none of them and scale by the system's one DPI.
#include "platform/forms/win/native.h"

namespace forms::win {

namespace {

constexpr int DesignDpi = 96;

struct TDpiFunctions {
    UINT(WINAPI* DpiForWindow)(HWND) = nullptr;
    BOOL(WINAPI* AdjustForDpi)(RECT*, DWORD, BOOL, DWORD, UINT) = nullptr;
};

const TDpiFunctions& DpiFunctions()
{
    static const TDpiFunctions functions = [] {
        TDpiFunctions found;
        if (HMODULE user = GetModuleHandleW(L"user32.dll")) {
            found.DpiForWindow = reinterpret_cast<decltype(found.DpiForWindow)>(
                reinterpret_cast<void*>(GetProcAddress(user, "GetDpiForWindow")));
            found.AdjustForDpi = reinterpret_cast<decltype(found.AdjustForDpi)>(
                reinterpret_cast<void*>(GetProcAddress(user, "AdjustWindowRectExForDpi")));
        }
        return found;
    }();
    return functions;
}

UINT SystemDpi()
{
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : DesignDpi;
}

void PlaceControl(const TNativeControl& native, const TControlDef& definition, UINT dpi)
{
    const TBounds bounds = ScaledBounds(definition.Bounds, dpi);
    SetWindowPos(native.Handle, nullptr, bounds.Left, bounds.Top, bounds.Width, bounds.Height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

UINT WindowDpi(HWND window)
{
    if (const auto dpiForWindow = DpiFunctions().DpiForWindow)
        if (const UINT dpi = dpiForWindow(window))
            return dpi;
    return SystemDpi();
}

int Scaled(int pixels, UINT dpi) { return MulDiv(pixels, static_cast<int>(dpi), DesignDpi); }

TBounds ScaledBounds(const TBounds& bounds, UINT dpi)
{
    return {Scaled(bounds.Left, dpi), Scaled(bounds.Top, dpi), Scaled(bounds.Width, dpi), Scaled(bounds.Height, dpi)};
}

SIZE FrameSize(const TFormDef& definition, DWORD style, DWORD exStyle, UINT dpi)
{
    RECT frame{0, 0, Scaled(definition.ClientWidth, dpi), Scaled(definition.ClientHeight, dpi)};
    if (const auto adjustForDpi = DpiFunctions().AdjustForDpi)
        adjustForDpi(&frame, style, FALSE, exStyle, dpi);
    else
        AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

HFONT CreateFormFont(const TFormDef& definition, UINT dpi)
{
    const std::wstring face(definition.FontName.begin(), definition.FontName.end());
    return CreateFontW(Scaled(definition.FontHeight, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, face.c_str());
}

int ScaledItemHeight(const TControlDef& definition, UINT dpi)
{
    constexpr int DefaultItemHeight = 14;
    return Scaled(definition.ItemHeight > 0 ? definition.ItemHeight : DefaultItemHeight, dpi);
}

// The font, every control's place and the list rows at the new DPI, then
// the frame at the place the system suggests for it.
void ChangeDpi(TForm& form, UINT dpi, const RECT& suggested)
{
    TNativeForm& native = form.Native();
    HFONT previous = native.Font;
    native.Dpi = dpi;
    native.Font = CreateFormFont(form.Definition(), dpi);
    SendMessageW(native.Handle, WM_SETFONT, reinterpret_cast<WPARAM>(native.Font), FALSE);
    for (const auto& control : native.Controls) {
        const TControlDef& definition = control->Control->Definition();
        SendMessageW(control->Handle, WM_SETFONT, reinterpret_cast<WPARAM>(native.Font), TRUE);
        PlaceControl(*control, definition, dpi);
        if (definition.Kind == TControlKind::ListBox)
            SendMessageW(control->Handle, LB_SETITEMHEIGHT, 0, ScaledItemHeight(definition, dpi));
    }
    if (previous)
        DeleteObject(previous);
    SetWindowPos(native.Handle, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(native.Handle, nullptr, TRUE);
}

} // namespace forms::win
