// The baseline of the Windows start-up benchmark: the least a Win32
// program does to show a window of the same size and frame with a line of
// text in it, built the same way; it ends once the window has been drawn.
//
// Built with STARTUP_PLATFORM_WORK it also does what the system asks of
// any program with Velmora's main window, and nothing of Velmora itself:
// the manifest's common controls version 6, COM for the thread, the window
// registered for file drops, and the five controls in Tahoma, all scaled
// to the display's DPI (the manifest makes it per-monitor DPI aware, as
// Velmora is). Velmora against it is the cost of Velmora's own code.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#ifdef STARTUP_PLATFORM_WORK
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>
#endif

namespace {

#ifdef STARTUP_PLATFORM_WORK
struct Bounds {
    int left, top, width, height;
};

// Sizes at 96 dpi, scaled to the window's DPI as a per-monitor aware
// program must.
int Scaled(int pixels, UINT dpi) { return MulDiv(pixels, static_cast<int>(dpi), 96); }

void AddControl(HWND window, DWORD exStyle, const wchar_t* windowClass, const wchar_t* text, DWORD style,
                Bounds bounds, UINT dpi)
{
    CreateWindowExW(exStyle, windowClass, text, WS_CHILD | WS_VISIBLE | style, Scaled(bounds.left, dpi),
                    Scaled(bounds.top, dpi), Scaled(bounds.width, dpi), Scaled(bounds.height, dpi), window, nullptr,
                    GetModuleHandleW(nullptr), nullptr);
}

// The frame for the client area at the window's DPI, the controls at
// their places and the font at its height for that DPI.
void AddPlatformWork(HWND window, DWORD style, DWORD exStyle)
{
    const UINT dpi = GetDpiForWindow(window);
    RECT frame{0, 0, Scaled(333, dpi), Scaled(286, dpi)};
    AdjustWindowRectExForDpi(&frame, style, FALSE, exStyle, dpi);
    SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    DragAcceptFiles(window, TRUE);
    AddControl(window, 0, L"STATIC", L"drop any file", SS_LEFTNOWORDWRAP | SS_NOPREFIX, {8, 8, 317, 18}, dpi);
    AddControl(window, WS_EX_CLIENTEDGE, L"LISTBOX", L"", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL,
               {3, 32, 328, 204}, dpi);
    AddControl(window, 0, L"BUTTON", L"Use FindXXXStreamW API", BS_AUTOCHECKBOX, {8, 244, 159, 17}, dpi);
    AddControl(window, 0, L"BUTTON", L"Make test datafile", BS_PUSHBUTTON, {203, 242, 122, 19}, dpi);
    AddControl(window, 0, STATUSCLASSNAMEW, L"", CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER,
               {0, 267, 333, 19}, dpi);
    HFONT font = CreateFontW(Scaled(-12, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                             L"Tahoma");
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}
#endif

} // namespace

int main()
{
#ifdef STARTUP_PLATFORM_WORK
    CoInitialize(nullptr);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
#endif
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"MinimalWindow";
    RegisterClassExW(&windowClass);
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    RECT frame{0, 0, 333, 286};
    AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
    HWND window = CreateWindowExW(WS_EX_DLGMODALFRAME, L"MinimalWindow", L"Minimal", style, 100, 100,
                                  frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                  windowClass.hInstance, nullptr);
#ifdef STARTUP_PLATFORM_WORK
    AddPlatformWork(window, style, WS_EX_DLGMODALFRAME);
#else
    CreateWindowExW(0, L"STATIC", L"drop any file", WS_CHILD | WS_VISIBLE, 8, 8, 317, 18, window, nullptr,
                    windowClass.hInstance, nullptr);
#endif
    ShowWindow(window, SW_SHOW);
    RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    ExitProcess(0);
}
