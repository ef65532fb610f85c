// ntfs-3g keeps the NTFS attributes readable as "system.ntfs_attrib" in
// every mode, lists streams as "ntfs.streams.list" only with
// streams_interface=windows, and answers a "user.*" query with "no such
// attribute" where it gives streams as attributes but "not supported" with
// streams_interface=none. The kernel drivers are known by their file-system
// type.
#include "platform/posix/stream_layout.h"
#include "platform/hidden_streams_testseam.h"

#include <atomic>
#include <cerrno>

#include <sys/statfs.h>
#include <sys/xattr.h>

#include "platform/posix/errors.h"
#include "platform/posix/stream_path.h"

namespace platform::posix {

namespace {

constexpr long Ntfs3Magic = 0x7366746e;      // the ntfs3 driver
constexpr long LegacyNtfsMagic = 0x5346544e; // the older read-only ntfs driver

std::atomic<long> reportedType{0};

// 1 when the item has the attribute, 0 when it has none here, else -errno.
int HasAttribute(const std::string& hostPath, bool followLinks, const char* name)
{
    const ssize_t size = followLinks ? ::getxattr(hostPath.c_str(), name, nullptr, 0)
                                     : ::lgetxattr(hostPath.c_str(), name, nullptr, 0);
    if (size >= 0)
        return 1;
    return NoAttributeHere(errno) ? 0 : -errno;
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

// An ntfs-3g volume: whether a user.* name is answered as a stream that
// may be there. The name asked holds a colon, which no stream name holds.
// Linux itself answers such a query on a symbolic link with "no such
// attribute", so a link not followed is judged by its folder.
StreamLayout NtfsThreeGLayout(const std::string& hostPath, bool followLinks)
{
    const std::string asked = followLinks ? hostPath : ParentFolder(hostPath);
    const ssize_t size = ::getxattr(asked.c_str(), "user.velmora:probe", nullptr, 0);
    return size >= 0 || errno == ENODATA ? StreamLayout::NtfsAttributes : StreamLayout::HiddenByMount;
}

} // namespace

LayoutAnswer ChooseStreamLayout(const std::string& hostPath, bool followLinks)
{
    const int listed = HasAttribute(hostPath, followLinks, "ntfs.streams.list");
    if (listed < 0)
        return {StreamLayout::ServerAttributes, -listed};
    if (listed > 0)
        return {StreamLayout::VolumeStreams, 0};
    const int ntfsThreeG = HasAttribute(hostPath, followLinks, "system.ntfs_attrib");
    if (ntfsThreeG < 0)
        return {StreamLayout::ServerAttributes, -ntfsThreeG};
    if (ntfsThreeG > 0)
        return {NtfsThreeGLayout(hostPath, followLinks), 0};
    const long type = FileSystemType(hostPath);
    if (type == Ntfs3Magic || type == LegacyNtfsMagic)
        return {StreamLayout::HiddenByMount, 0};
    return {StreamLayout::ServerAttributes, 0};
}

} // namespace platform::posix

void platform::testseam::ReportFileSystemType(long type) { posix::reportedType = type; }
