// LoadLibraryW, GetProcAddress and FreeLibrary for kernel32 alone, the
// process error mode, and the reported operating-system version.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "platform/posix/errors.h"
#include "platform/testseam.h"

using platform::posix::Fail;

namespace {

constexpr DWORD DefaultMajor = 10;
constexpr DWORD DefaultMinor = 0;
// Reported only together with the default major and minor numbers.
constexpr DWORD DefaultBuild = 19045;

// What tests can change about the reported system. The mutex guards the version and the hidden
// names, so each access to them takes it first.
struct Seams {
    std::mutex mutex;
    DWORD major = DefaultMajor;
    DWORD minor = DefaultMinor;
    // The transparent comparison lets IsHidden search with a string_view without building a
    // string.
    std::set<std::string, std::less<>> hidden;
};

// Made on first use, which the language keeps safe between threads, so there is no dependence on
// the order of static initialisation.
Seams& TestSeams()
{
    static Seams seams;
    return seams;
}

// Stands apart from Seams: it needs no lock, and Reset does not restore it.
std::atomic<UINT> errorMode{0};

// The module handle of kernel32: any fixed value that is never an address.
HMODULE Kernel32Module() { return reinterpret_cast<HMODULE>(std::uintptr_t{0x7FFB0000}); }

template <typename F>
FARPROC Export(F* function)
{
    // A plain function pointer type stands between, as FARPROC does on Windows.
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

struct NamedExport {
    std::string_view name;
    FARPROC address;
};

// Compares names exactly, case included, as GetProcAddress does on Windows. A function missing
// from this table cannot be found by name, even if it is linked in.
const NamedExport* FindExport(std::string_view name)
{
    static const NamedExport exports[] = {
        {"BackupRead", Export(&BackupRead)},
        {"BackupSeek", Export(&BackupSeek)},
        {"CloseHandle", Export(&CloseHandle)},
        {"CreateDirectoryW", Export(&CreateDirectoryW)},
        {"CreateFileW", Export(&CreateFileW)},
        {"FindClose", Export(&FindClose)},
        {"FindFirstFileW", Export(&FindFirstFileW)},
        {"FindFirstStreamW", Export(&FindFirstStreamW)},
        {"FindNextFileW", Export(&FindNextFileW)},
        {"FindNextStreamW", Export(&FindNextStreamW)},
        {"FormatMessageW", Export(&FormatMessageW)},
        {"FreeLibrary", Export(&FreeLibrary)},
        {"GetCurrentDirectoryW", Export(&GetCurrentDirectoryW)},
        {"GetFileAttributesW", Export(&GetFileAttributesW)},
        {"GetFullPathNameW", Export(&GetFullPathNameW)},
        {"GetLastError", Export(&GetLastError)},
        {"GetProcAddress", Export(&GetProcAddress)},
        {"GetVersionExW", Export(&GetVersionExW)},
        {"LoadLibraryW", Export(&LoadLibraryW)},
        {"LocalFree", Export(&LocalFree)},
        {"ReadFile", Export(&ReadFile)},
        {"SetErrorMode", Export(&SetErrorMode)},
        {"SetLastError", Export(&SetLastError)},
        {"WriteFile", Export(&WriteFile)},
    };
    for (const auto& entry : exports)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

// Holds the lock only for the lookup, so a name hidden later affects later queries but not
// addresses already handed out.
bool IsHidden(std::string_view name)
{
    auto& seams = TestSeams();
    std::lock_guard lock(seams.mutex);
    return seams.hidden.find(name) != seams.hidden.end();
}

// Folds ASCII letters only, which is enough for the names compared here and does not depend on the
// locale.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

// "kernel32.dll" in any case; Windows adds the ".dll" a bare name lacks.
bool NamesKernel32(std::u16string_view name)
{
    // The whole text must match, so a name with a folder in front is not recognised.
    return EqualsIgnoringCase(name, u"kernel32.dll") || EqualsIgnoringCase(name, u"kernel32");
}

} // namespace

HMODULE LoadLibraryW(LPCWSTR lpLibFileName)
{
    if (!lpLibFileName)
        return Fail(ERROR_INVALID_PARAMETER, HMODULE{nullptr});
    if (!NamesKernel32(lpLibFileName))
        return Fail(ERROR_MOD_NOT_FOUND, HMODULE{nullptr});
    // Nothing is loaded or counted: repeated calls give the same value, and FreeLibrary merely
    // checks it.
    return Kernel32Module();
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName)
{
    if (hModule != Kernel32Module())
        return Fail(ERROR_INVALID_HANDLE, FARPROC{nullptr});
    // Names only: a value below 0x10000 would be an ordinal.
    if (reinterpret_cast<std::uintptr_t>(lpProcName) < 0x10000)
        return Fail(ERROR_PROC_NOT_FOUND, FARPROC{nullptr});
    // Reached only after the ordinal test, which also catches null, since the name is read as a
    // string from here on.
    const auto* found = FindExport(lpProcName);
    // A hidden export gives the same error as an unknown one, so a caller sees a system that lacks
    // the function.
    if (!found || IsHidden(lpProcName))
        return Fail(ERROR_PROC_NOT_FOUND, FARPROC{nullptr});
    return found->address;
}

BOOL FreeLibrary(HMODULE hLibModule)
{
    if (hLibModule != Kernel32Module())
        return Fail(ERROR_INVALID_HANDLE, FALSE);
    return TRUE;
}

// The exchange sets the new mode and returns the previous one in a single step, so no change by
// another thread is lost between the two.
UINT SetErrorMode(UINT uMode) { return errorMode.exchange(uMode); }

BOOL GetVersionExW(LPOSVERSIONINFOW lpVersionInformation)
{
    if (!lpVersionInformation)
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    // The caller must fill in the structure's size before the call; a different size is refused
    // before other fields are written.
    if (lpVersionInformation->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW))
        return Fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
    auto& seams = TestSeams();
    // Held while both numbers are read, so a concurrent SetReportedVersion cannot leave a mixed
    // pair.
    std::lock_guard lock(seams.mutex);
    lpVersionInformation->dwMajorVersion = seams.major;
    lpVersionInformation->dwMinorVersion = seams.minor;
    // The default build belongs to 10.0 alone: a reported 6.1 comes with build 0.
    const bool isDefault = seams.major == DefaultMajor && seams.minor == DefaultMinor;
    lpVersionInformation->dwBuildNumber = isDefault ? DefaultBuild : 0;
    lpVersionInformation->dwPlatformId = VER_PLATFORM_WIN32_NT;
    // An empty string here means that no service pack is installed.
    std::memset(lpVersionInformation->szCSDVersion, 0, sizeof(lpVersionInformation->szCSDVersion));
    return TRUE;
}

namespace platform::testseam {

void SetReportedVersion(DWORD major, DWORD minor)
{
    auto& seams = TestSeams();
    std::lock_guard lock(seams.mutex);
    seams.major = major;
    seams.minor = minor;
}

// Adds to the names already hidden until Reset. The name is copied into the set, and hiding it
// twice changes nothing.
void HideExport(const char* name)
{
    auto& seams = TestSeams();
    std::lock_guard lock(seams.mutex);
    seams.hidden.insert(name);
}

// Brings back the default version and every hidden export; tests that change either should call it
// so that later ones start from the defaults.
void Reset()
{
    auto& seams = TestSeams();
    std::lock_guard lock(seams.mutex);
    seams.major = DefaultMajor;
    seams.minor = DefaultMinor;
    seams.hidden.clear();
}

} // namespace platform::testseam
