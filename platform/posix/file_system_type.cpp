/*
 * Asks statfs or fstatfs for a file system's type number and tells whether it belongs to the
 * kernel's NTFS drivers or its SMB client. A non-zero type set through the test seam replaces the
 * answer for paths and descriptors alike, until 0 is set again.
 */
#include "platform/posix/file_system_type.h"
#include "platform/hidden_streams_testseam.h"

#include <atomic>

#include <sys/statfs.h>

namespace platform::posix {

namespace {

// statfs gives f_type as a signed word: compare its low 32 bits only.
constexpr unsigned long Ntfs3Magic = 0x7366746e;
constexpr unsigned long NtfsMagic = 0x5346544e; // "NTFS": the older driver and its successor
constexpr unsigned long CifsMagic = 0xFF534D42;
constexpr unsigned long Smb2Magic = 0xFE534D42;

std::atomic<long> reportedType{0};

// Where long has 64 bits, a sign-extended 0xFFFFFFFFFF534D42 becomes 0xFF534D42 here and so equals
// CifsMagic; unmasked, the two would differ.
unsigned long Low32(long type) { return static_cast<unsigned long>(type) & 0xFFFFFFFFUL; }

} // namespace

long FileSystemTypeOfPath(const std::string& hostPath)
{
    if (const long type = reportedType.load())
        return type;
    struct statfs info {};
    if (::statfs(hostPath.c_str(), &info) < 0)
        return 0;
    return static_cast<long>(info.f_type);
}

long FileSystemTypeOfFile(int fd)
{
    if (const long type = reportedType.load())
        return type;
    struct statfs info {};
    if (::fstatfs(fd, &info) < 0)
        return 0;
    return static_cast<long>(info.f_type);
}

bool IsKernelNtfs(long type) { return Low32(type) == Ntfs3Magic || Low32(type) == NtfsMagic; }

bool IsKernelSmbClient(long type) { return Low32(type) == CifsMagic || Low32(type) == Smb2Magic; }

} // namespace platform::posix

void platform::testseam::ReportFileSystemType(long type) { posix::reportedType = type; }
