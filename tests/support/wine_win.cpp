#include "tests/support/wine.h"

#include "platform/win32.h"

namespace testsupport {

// Wine's ntdll exports wine_get_version; Windows's does not.
bool RunningUnderWine()
{
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

} // namespace testsupport
