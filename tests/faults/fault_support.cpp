#include "tests/faults/fault_support.h"

#include "platform/forms/syserror.h"
#include "streams/ADSUtils.h"

namespace faults {

std::string Pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i / 4096 * 7 + i) % 251);
    return bytes;
}

std::u16string U16(const std::filesystem::path& path) { return platform::FromUtf8(path.string()); }

std::int64_t ListedSize(const std::filesystem::path& item, const std::u16string& streamName, bool backupWalk)
{
    // Bound once, as the program does at start-up.
    static const bool bound = (ads::BindStreamFunctions(), true);
    (void)bound;
    ads::ForceBackupRead = backupWalk;
    ads::TFindStreamData data;
    std::int64_t size = -1;
    for (bool more = ads::AdsFindFirst(U16(item), data); more; more = ads::AdsFindNext(data)) {
        if (data.Name == streamName)
            size = data.Size;
    }
    ads::AdsFindClose(data);
    ads::ForceBackupRead = false;
    return size;
}

QString SystemText(DWORD code) { return QString::fromStdU16String(forms::SysErrorMessage(code)); }

} // namespace faults
