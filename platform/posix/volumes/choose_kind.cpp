// ntfs-3g keeps the NTFS attributes readable as "system.ntfs_attrib" in
// every mode, lists streams as "ntfs.streams.list" only with
// streams_interface=windows, and answers a "user.*" query with "no such
// attribute" where it gives streams as attributes but "not supported" with
// streams_interface=none. The kernel's NTFS drivers answer those attributes
// too (ntfs3 keeps "user.*" as NTFS extended attributes) and its SMB client
// passes "user.*" to the server: both are known by their file-system type,
// asked first.
#include "platform/posix/volumes/choose_kind.h"

#include <cerrno>
#include <string_view>

#include <sys/xattr.h>

#include "platform/posix/errors.h"
#include "platform/posix/volumes/file_system_type.h"

namespace platform::posix {

// The kind `name`, defined in a file of its own under kinds/, declared
// where it is named, so that choosing a new kind takes one line here. Used
// outside the unnamed namespace only: declared in there, the name would
// stand for a kind of that namespace, which no kind defines (the link
// fails).
#define VOLUME_KIND(name) ([]() -> const VolumeKind* { \
    extern const VolumeKind name;                       \
    return &name;                                       \
}())

// Whether the path, on the given mount, lies in a share the desktop's file
// manager opened (kinds/gvfs_smb_share.cpp).
bool IsGvfsSmbShare(const std::string& hostPath, const MountTableEntry& mount);

namespace {

// 1 when the item has the attribute, 0 when it has none here, else -errno.
int HasAttribute(const std::string& hostPath, bool followLinks, const char* name)
{
    const ssize_t size = followLinks ? ::getxattr(hostPath.c_str(), name, nullptr, 0)
                                     : ::lgetxattr(hostPath.c_str(), name, nullptr, 0);
    if (size >= 0)
        return 1;
    return NoAttributeHere(errno) ? 0 : -errno;
}

// The kinds told by the file system's type alone, which asks no server.
struct KindOfType {
    std::string_view type;
    const VolumeKind* kind;
};

} // namespace

constexpr KindOfType KindsOfTypes[] = {
    {"ntfs3", VOLUME_KIND(HiddenByMountKind)}, // the kernel's NTFS drivers: no way to named streams
    {"ntfs", VOLUME_KIND(HiddenByMountKind)},  // the older one, or ntfs3 built to stand in for it
    {"cifs", VOLUME_KIND(SmbShareKind)},       // the kernel's SMB client
    {"smb3", VOLUME_KIND(SmbShareKind)},
};

static const VolumeKind* KindOfFileSystem(const std::string& type)
{
    for (const KindOfType& known : KindsOfTypes)
        if (known.type == type)
            return known.kind;
    return nullptr;
}

// An ntfs-3g volume: whether a user.* name is answered as a stream that
// may be there. The name asked holds a colon, which no stream name holds.
// Linux itself answers such a query on a symbolic link with "no such
// attribute", so a link not followed is judged by its folder.
static const VolumeKind* NtfsThreeGKind(const std::string& hostPath, bool followLinks)
{
    const std::string asked = followLinks ? hostPath : ParentFolder(hostPath);
    const ssize_t size = ::getxattr(asked.c_str(), "user.velmora:probe", nullptr, 0);
    return size >= 0 || errno == ENODATA ? VOLUME_KIND(NtfsAttributesKind) : VOLUME_KIND(HiddenByMountKind);
}

VolumeChoice ChooseVolumeKind(const std::string& hostPath, bool followLinks)
{
    const FileSystemOfPath fileSystem = FileSystemOf(hostPath);
    if (const VolumeKind* byType = KindOfFileSystem(fileSystem.type))
        return {byType, 0};
    if (fileSystem.mount && IsGvfsSmbShare(hostPath, *fileSystem.mount))
        return {VOLUME_KIND(GvfsSmbShareKind), 0};
    const int listed = HasAttribute(hostPath, followLinks, "ntfs.streams.list");
    if (listed < 0)
        return {nullptr, -listed};
    if (listed > 0)
        return {VOLUME_KIND(NtfsStreamInterfaceKind), 0};
    const int ntfsThreeG = HasAttribute(hostPath, followLinks, "system.ntfs_attrib");
    if (ntfsThreeG < 0)
        return {nullptr, -ntfsThreeG};
    if (ntfsThreeG > 0)
        return {NtfsThreeGKind(hostPath, followLinks), 0};
    return {VOLUME_KIND(SambaMacClientsKind), 0};
}

const VolumeKind& VolumeKindOfOpenFile(int fd)
{
    const VolumeKind* byType = KindOfFileSystem(FileSystemTypeOfFile(fd));
    return byType ? *byType : *VOLUME_KIND(SambaStoreKind);
}

} // namespace platform::posix
