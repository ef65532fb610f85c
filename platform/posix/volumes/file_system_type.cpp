#include "platform/posix/volumes/file_system_type.h"

#include <atomic>

#include <sys/stat.h>
#include <sys/statfs.h>

#include "platform/hidden_streams_testseam.h"
#include "platform/posix/volumes/mount_table.h"

namespace platform::posix {

namespace {

// statfs gives f_type as a signed word: its low 32 bits are compared.
constexpr unsigned long Ntfs3Magic = 0x7366746e;
constexpr unsigned long NtfsMagic = 0x5346544e; // "NTFS": the older driver and its successor
constexpr unsigned long CifsMagic = 0xFF534D42;
constexpr unsigned long Smb2Magic = 0xFE534D42;

std::atomic<long> reportedType{0};

FileSystemKind KindOfMagic(long type)
{
    const unsigned long low = static_cast<unsigned long>(type) & 0xFFFFFFFFUL;
    if (low == Ntfs3Magic || low == NtfsMagic)
        return FileSystemKind::KernelNtfs;
    if (low == CifsMagic || low == Smb2Magic)
        return FileSystemKind::KernelSmbClient;
    return FileSystemKind::Other;
}

FileSystemKind KindOfTypeName(const std::string& type)
{
    if (type == "ntfs3" || type == "ntfs")
        return FileSystemKind::KernelNtfs;
    if (type == "cifs" || type == "smb3")
        return FileSystemKind::KernelSmbClient;
    return FileSystemKind::Other;
}

// From the mount table when it names the device, else from statfs.
template <typename StatFs>
FileSystemKind KindOf(int statResult, const struct stat& st, StatFs statFs)
{
    if (const long type = reportedType.load())
        return KindOfMagic(type);
    MountTableEntry mount;
    if (statResult == 0 && FindMountOf(st.st_dev, mount))
        return KindOfTypeName(mount.type);
    struct statfs info {};
    return statFs(info) < 0 ? FileSystemKind::Other : KindOfMagic(static_cast<long>(info.f_type));
}

} // namespace

FileSystemKind FileSystemKindOfPath(const std::string& hostPath)
{
    struct stat st {};
    const int got = reportedType.load() ? 0 : ::stat(hostPath.c_str(), &st);
    return KindOf(got, st, [&](struct statfs& info) { return ::statfs(hostPath.c_str(), &info); });
}

FileSystemKind FileSystemKindOfFile(int fd)
{
    struct stat st {};
    const int got = reportedType.load() ? 0 : ::fstat(fd, &st);
    return KindOf(got, st, [&](struct statfs& info) { return ::fstatfs(fd, &info); });
}

} // namespace platform::posix

void platform::testseam::ReportFileSystemType(long type) { posix::reportedType = type; }
