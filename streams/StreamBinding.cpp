// Run-time binding of FindFirstStreamW and FindNextStreamW, their stubs,
// and the version rule that says whether they can exist at all.
#include "streams/ADSUtils.h"
#include "streams/Kernel32.h"

namespace ads {

bool ForceBackupRead = false;
TFindFirstStreamW FindFirstStreamProc = &FindFirstStreamStub;
TFindNextStreamW FindNextStreamProc = &FindNextStreamStub;

namespace {

HMODULE kernel32Module = nullptr;

// Function pointers from GetProcAddress go through the generic function
// pointer type, which converts to any other without a warning.
using TGenericProc = void (*)();

template <typename TProc>
TProc BindOrKeep(HMODULE module, const char* name, TProc stub)
{
    const FARPROC found = Kernel32().GetProcAddress(module, name);
    if (!found)
        return stub;
    return reinterpret_cast<TProc>(reinterpret_cast<TGenericProc>(found));
}

void PutStubsBack()
{
    FindFirstStreamProc = &FindFirstStreamStub;
    FindNextStreamProc = &FindNextStreamStub;
}

} // namespace

HANDLE WINAPI FindFirstStreamStub(LPCWSTR, STREAM_INFO_LEVELS, LPVOID, DWORD)
{
    Kernel32().SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return INVALID_HANDLE_VALUE;
}

BOOL WINAPI FindNextStreamStub(HANDLE, LPVOID)
{
    Kernel32().SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
}

bool FindStreamApiCanExist()
{
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    // A system that does not tell its version gets the strategy that works
    // on every version.
    if (!Kernel32().GetVersionExW(&version))
        return false;
    return version.dwMajorVersion > 5 || (version.dwMajorVersion == 5 && version.dwMinorVersion >= 2);
}

void BindStreamFunctions()
{
    ReleaseStreamFunctions();
    ForceBackupRead = false;
    PutStubsBack();

    // No critical-error box may show while the module is looked up.
    const UINT previousMode = Kernel32().SetErrorMode(SEM_FAILCRITICALERRORS);
    const std::u16string moduleName = u"kernel32.dll";
    kernel32Module = Kernel32().LoadLibraryW(platform::Wide(moduleName));
    if (kernel32Module) {
        FindFirstStreamProc = BindOrKeep(kernel32Module, "FindFirstStreamW", &FindFirstStreamStub);
        FindNextStreamProc = BindOrKeep(kernel32Module, "FindNextStreamW", &FindNextStreamStub);
    }
    Kernel32().SetErrorMode(previousMode);
}

void ReleaseStreamFunctions()
{
    if (!kernel32Module)
        return;
    PutStubsBack();
    Kernel32().FreeLibrary(kernel32Module);
    kernel32Module = nullptr;
}

} // namespace ads
