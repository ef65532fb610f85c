#include "tests/support/volume_host.h"

#include <system_error>

#include "platform/win32.h"

namespace fs = std::filesystem;

namespace testsupport::host {

namespace {

bool MakeEmpty(const std::wstring& path)
{
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(handle);
    return true;
}

// Entries of `dir` other than "." and "..".
int CountEntries(const fs::path& dir)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((dir / L"*").wstring().c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    int count = 0;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            ++count;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return count;
}

// Gives a file in a fresh folder one named stream and counts the folder's
// entries: a volume with named streams shows the file alone. Elsewhere the
// stream cannot be made, or (under Wine) becomes a second file whose name
// holds the colon.
bool HoldsNamedStreams(const fs::path& dir)
{
    static int probes = 0;
    const fs::path probe =
        dir / (".streams-probe-" + std::to_string(ProcessId()) + "-" + std::to_string(probes++));
    std::error_code error;
    if (!fs::create_directory(probe, error))
        return false;
    const std::wstring file = (probe / L"file").wstring();
    const bool streams = MakeEmpty(file) && MakeEmpty(file + L":stream") && CountEntries(probe) == 1;
    fs::remove_all(probe, error);
    return streams;
}

} // namespace

bool IsStreamsVolume(const fs::path& dir, std::string& reason)
{
    if (!fs::is_directory(dir)) {
        reason = "no folder " + dir.string();
        return false;
    }
    if (HoldsNamedStreams(dir))
        return true;
    reason = "the folder " + dir.string() + " is not on a volume with named streams";
    return false;
}

// Windows keeps its build folders on NTFS. Under Wine the build folder is
// on the host's file system, where a stream path makes a file whose name
// holds the colon instead of failing as Windows does without named streams.
bool PlainFsAvailable(std::string* reason)
{
    if (reason)
        *reason = "no file system without named streams here: the build folder is on NTFS, "
                  "or under Wine on a file system where a stream path makes a plain file";
    return false;
}

unsigned long ProcessId() { return GetCurrentProcessId(); }

} // namespace testsupport::host
