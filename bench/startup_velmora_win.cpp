// velmora.exe's start-up on Windows, ending as soon as the main window is
// up and has been drawn once, controls included: what a user waits for.
#include "app/startup.h"
#include "platform/win32.h"

namespace {

BOOL CALLBACK PaintNow(HWND window, LPARAM)
{
    if (IsWindowVisible(window))
        RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    return TRUE;
}

} // namespace

int main(int argc, char** argv)
{
    return app::RunVelmora(argc, argv, [](forms::TApplication&) {
        EnumThreadWindows(GetCurrentThreadId(), PaintNow, 0);
        // Ends here, as the baseline does: tearing windows down is not part
        // of the start-up.
        ExitProcess(0);
    });
}
