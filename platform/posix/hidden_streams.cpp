// NTFS volumes are most often mounted in ways that hide named streams:
// ntfs-3g with streams_interface=xattr (its default: streams appear as
// user.* attributes) or =none, lowntfs-3g, and the kernel's ntfs3 driver.
// The mount options do not show in the mount table, so what the volume
// answers decides: ntfs-3g keeps the NTFS attributes readable as
// "system.ntfs_attrib" in every mode but lists streams as
// "ntfs.streams.list" only with streams_interface=windows; the kernel
// drivers are known by their file-system type.
#include "platform/hidden_streams.h"
#include "platform/hidden_streams_testseam.h"

#include <atomic>
#include <cerrno>

#include <sys/statfs.h>
#include <sys/xattr.h>

#include "platform/posix/errors.h"
#include "platform/win32.h"

namespace platform {

namespace {

constexpr long Ntfs3Magic = 0x7366746e;        // the ntfs3 driver
constexpr long LegacyNtfsMagic = 0x5346544e;   // the older read-only ntfs driver

std::atomic<long> reportedType{0};

// Asks the item, or the link itself when the link cannot be followed
// (a reparse point ntfs-3g cannot follow answers for itself).
bool HasAttribute(const std::string& hostPath, const char* name)
{
    if (::getxattr(hostPath.c_str(), name, nullptr, 0) >= 0)
        return true;
    if (posix::NoAttributeHere(errno))
        return false;
    return ::lgetxattr(hostPath.c_str(), name, nullptr, 0) >= 0;
}

long FileSystemType(const std::string& hostPath)
{
    if (const long type = reportedType.load())
        return type;
    struct statfs info {};
    if (::statfs(hostPath.c_str(), &info) < 0)
        return 0;
    return static_cast<long>(info.f_type);
}

bool HidesNamedStreams(const std::string& hostPath)
{
    if (HasAttribute(hostPath, "ntfs.streams.list"))
        return false;
    const long type = FileSystemType(hostPath);
    if (type == Ntfs3Magic || type == LegacyNtfsMagic)
        return true;
    return HasAttribute(hostPath, "system.ntfs_attrib");
}

} // namespace

std::u16string HiddenStreamsNote(std::u16string_view path)
{
    if (path.empty() || !HidesNamedStreams(ToUtf8(path)))
        return {};
    return u" \u2013 named streams are hidden by this mount; mount it with ntfs-3g -o streams_interface=windows";
}

void testseam::ReportFileSystemType(long type) { reportedType = type; }

} // namespace platform
