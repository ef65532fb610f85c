/*
 * Names a file system by finding its device number in the mount table, and calls statfs only when
 * that gives no entry. The path and descriptor lookups share one helper, each passing its stat
 * result and its own statfs call. A type set through the test seam overrides both sources for the
 * whole process.
 */
#include "platform/posix/volumes/file_system_type.h"

#include <atomic>

#include <sys/stat.h>
#include <sys/statfs.h>

#include "platform/hidden_streams_testseam.h"
#include "platform/posix/volumes/mount_table.h"

namespace platform::posix {

namespace {

// statfs gives f_type as a signed word: its low 32 bits are compared.
struct Magic {
    unsigned long type;
    const char* name;
};
constexpr Magic Magics[] = {
    {0x7366746e, "ntfs3"},
    {0x5346544e, "ntfs"}, // "NTFS": the older driver and its successor
    {0xFF534D42, "cifs"},
    {0xFE534D42, "smb3"},
};

std::atomic<long> reportedType{0};

std::string NameOfMagic(long type)
{
    // With a 64-bit long, a sign-extended 0xFFFFFFFFFF534D42 becomes 0xFF534D42 here and matches
    // "cifs".
    const unsigned long low = static_cast<unsigned long>(type) & 0xFFFFFFFFUL;
    for (const Magic& magic : Magics)
        if (magic.type == low)
            return magic.name;
    return {};
}

// From the mount table when it names the device (kept in `found`), else
// from statfs.
template <typename StatFs>
std::string TypeOf(int statResult, const struct stat& st, StatFs statFs, std::optional<MountTableEntry>& found)
{
    if (const long type = reportedType.load())
        return NameOfMagic(type);
    MountTableEntry mount;
    // After a failed stat, st_dev is no real device, so the table is skipped. The type is copied
    // out of `found`, which keeps its own.
    if (statResult == 0 && FindMountOf(st.st_dev, mount))
        return (found = std::move(mount))->type;
    struct statfs info {};
    return statFs(info) < 0 ? std::string() : NameOfMagic(static_cast<long>(info.f_type));
}

} // namespace

FileSystemOfPath FileSystemOf(const std::string& hostPath)
{
    struct stat st {};
    const int got = reportedType.load() ? 0 : ::stat(hostPath.c_str(), &st);
    FileSystemOfPath found;
    found.type = TypeOf(got, st, [&](struct statfs& info) { return ::statfs(hostPath.c_str(), &info); },
                        found.mount);
    return found;
}

std::string FileSystemTypeOfFile(int fd)
{
    struct stat st {};
    const int got = reportedType.load() ? 0 : ::fstat(fd, &st);
    std::optional<MountTableEntry> mount;
    return TypeOf(got, st, [&](struct statfs& info) { return ::fstatfs(fd, &info); }, mount);
}

} // namespace platform::posix

// Zero restores the real lookup; a number not in Magics yields an empty type.
void platform::testseam::ReportFileSystemType(long type) { posix::reportedType = type; }
