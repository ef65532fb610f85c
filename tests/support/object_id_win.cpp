/*
 * Has the file system give the file an object id and reports whether it did. A file that already
 * has one keeps it, which counts as success too; the id itself is read and dropped.
 */
#include "tests/support/object_id.h"

#include "platform/win32.h"

#include <winioctl.h>

namespace testsupport {

// The file system makes the object id on request; setting a chosen one
// would need the restore privilege.
bool GiveObjectId(const std::filesystem::path& file, std::string* reason)
{
    // Backup semantics let CreateFileW open a folder as well as a file.
    HANDLE handle = CreateFileW(file.wstring().c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        if (reason)
            *reason = "cannot open " + file.string() + ": error " + std::to_string(GetLastError());
        return false;
    }
    FILE_OBJECTID_BUFFER id{};
    DWORD returned = 0;
    const BOOL made = DeviceIoControl(handle, FSCTL_CREATE_OR_GET_OBJECT_ID, nullptr, 0, &id,
                                      sizeof id, &returned, nullptr);
    // Taken before CloseHandle, which may change the last error.
    const DWORD error = GetLastError();
    CloseHandle(handle);
    if (!made && reason)
        *reason = "cannot give " + file.string() + " an object id: error " + std::to_string(error);
    return made;
}

} // namespace testsupport
