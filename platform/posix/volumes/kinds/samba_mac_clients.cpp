// The streams a Samba server keeps for its Mac clients (vfs_fruit), standing
// on its store for Windows clients (samba_store.cpp). A Mac writes a file's
// Finder info as the stream AFP_AfpInfo and its resource fork as
// AFP_Resource; where the server keeps them depends on its settings, which
// the disk itself tells:
//   fruit:metadata = netatalk  the Finder-info entry of an AppleDouble
//                              header in "user.org.netatalk.Metadata"
//   fruit:metadata = stream    the store's AFP_AfpInfo, listed at 60 bytes only
//   fruit:resource = file      the resource-fork entry of the AppleDouble
//                              file "._name" beside a file (none for a folder)
//   fruit:resource = stream    the store's AFP_Resource, listed when not empty
//   fruit:resource = xattr     nothing the server reads on Linux
// Where both forms are on disk the server's defaults (netatalk, file) are
// taken, and the store's stream of that name is not listed. The streams kept
// outside the store follow the store's, as the server lists them; like the
// store's they are read only.
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/posix/errors.h"
#include "platform/posix/volumes/apple_double.h"
#include "platform/posix/volumes/attribute_store.h"
#include "platform/posix/volumes/volume_kind.h"
#include "platform/wide.h"

namespace platform::posix {

extern const VolumeKind SambaStoreKind;

namespace {

namespace ad = appledouble;

constexpr std::string_view AfpInfoName = "AFP_AfpInfo";
constexpr std::string_view ResourceName = "AFP_Resource";
constexpr std::string_view MetadataAttribute = "user.org.netatalk.Metadata";
// What a stream kept in "._name" is read from in place of an attribute; no
// attribute is named without a namespace.
constexpr std::string_view SidecarMark = "._";
// Room for the server's metadata (402 bytes) and the head of "._name" (82
// bytes up to its resource fork), with more to spare.
constexpr std::size_t HeadRoom = 512;

enum class Kept { Absent, Readable, Unreadable };

// The Mac streams an item keeps outside the store, looked at once.
struct MacItem {
    Kept metadata = Kept::Absent;
    ad::FinderInfo finderInfo{};
    Kept sidecar = Kept::Absent;
    int sidecarError = 0; // errno where "._name" could not be read; 0 where it holds no header the server reads
    ad::ResourceRange resource;
    std::string sidecarPath;
};

std::string BaseName(const std::string& path)
{
    return path.substr(path.find_last_of('/') + 1);
}

void LookAtMetadata(const std::string& path, bool followLinks, MacItem& item)
{
    char value[HeadRoom];
    const ssize_t got = followLinks ? ::getxattr(path.c_str(), MetadataAttribute.data(), value, sizeof value)
                                    : ::lgetxattr(path.c_str(), MetadataAttribute.data(), value, sizeof value);
    if (got < 0) {
        item.metadata = NoAttributeHere(errno) ? Kept::Absent : Kept::Unreadable;
        return;
    }
    const auto finderInfo = ad::NetatalkFinderInfo(std::string_view(value, static_cast<std::size_t>(got)));
    item.metadata = finderInfo ? Kept::Readable : Kept::Unreadable;
    if (finderInfo)
        item.finderInfo = *finderInfo;
}

bool IsFolder(const std::string& path, bool followLinks)
{
    struct stat st {};
    return (followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) == 0 && S_ISDIR(st.st_mode);
}

// "._name" as the server opens it, links followed; only a regular file is
// opened (errno 0 for anything else), so no FIFO or device beside the file
// is ever opened.
UniqueFd OpenSidecar(const std::string& path, struct stat& st)
{
    if (::stat(path.c_str(), &st) != 0)
        return UniqueFd();
    UniqueFd fd;
    if (S_ISREG(st.st_mode))
        fd = UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    else
        errno = 0;
    if (fd.valid() && (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))) {
        fd = UniqueFd();
        errno = 0;
    }
    return fd;
}

// Reads up to `size` bytes at `offset`; fewer only at the file's end.
ssize_t ReadAt(int fd, char* out, std::size_t size, std::uint64_t offset)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, out + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return got;
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

void SidecarUnreadable(MacItem& item, int error)
{
    item.sidecar = Kept::Unreadable;
    item.sidecarError = error;
}

// "._name" beside a file: its resource fork where the file holds an
// AppleDouble header the server reads. The server lists no resource fork
// of a folder.
void LookAtSidecar(const std::string& path, bool followLinks, MacItem& item)
{
    item.sidecarPath = path.substr(0, path.find_last_of('/') + 1) + std::string(SidecarMark) + BaseName(path);
    struct stat st {};
    const UniqueFd fd = OpenSidecar(item.sidecarPath, st);
    const int error = errno;
    if (!fd.valid() && (error == ENOENT || error == ENOTDIR))
        return;
    if (IsFolder(path, followLinks))
        return;
    if (!fd.valid())
        return SidecarUnreadable(item, error);
    char head[HeadRoom];
    const ssize_t got = ReadAt(fd.get(), head, sizeof head, 0);
    if (got < 0)
        return SidecarUnreadable(item, errno);
    const auto range = ad::SidecarResource(std::string_view(head, static_cast<std::size_t>(got)),
                                           static_cast<std::uint64_t>(st.st_size));
    if (!range)
        return SidecarUnreadable(item, 0);
    item.sidecar = Kept::Readable;
    item.resource = *range;
}

// Files the Mac clients never see ("._name") are ordinary files themselves.
MacItem LookAt(const std::string& path, bool followLinks)
{
    MacItem item;
    if (BaseName(path).starts_with(SidecarMark))
        return item;
    LookAtMetadata(path, followLinks, item);
    LookAtSidecar(path, followLinks, item);
    return item;
}

// Whether the server lists the store's stream of this name and size.
bool StoreStreamListed(const MacItem& item, std::string_view name, LONGLONG size)
{
    if (name == AfpInfoName)
        return item.metadata == Kept::Absent && size == static_cast<LONGLONG>(ad::AfpInfoSize);
    if (name == ResourceName)
        return item.sidecar == Kept::Absent && size > 0;
    return true;
}

int ListStreams(const VolumeItem& item, const StreamVisitor& visit)
{
    const MacItem mac = LookAt(item.path, item.followLinks);
    const int error = SambaStoreKind.listStreams(item, [&](const ListedStream& stream) {
        if (StoreStreamListed(mac, stream.name, stream.size))
            visit(stream);
    });
    if (error)
        return error;
    if (mac.metadata == Kept::Readable && ad::FinderInfoShown(mac.finderInfo))
        visit({AfpInfoName, static_cast<LONGLONG>(ad::AfpInfoSize), MetadataAttribute});
    if (mac.sidecar == Kept::Readable && mac.resource.length > 0)
        visit({ResourceName, static_cast<LONGLONG>(mac.resource.length), SidecarMark});
    return 0;
}

std::optional<std::string> ReadSidecarResource(const std::string& itemPath)
{
    const MacItem item = LookAt(itemPath, true);
    if (item.sidecar != Kept::Readable) {
        errno = item.sidecarError ? item.sidecarError : ENODATA;
        return std::nullopt;
    }
    struct stat st {};
    const UniqueFd fd = OpenSidecar(item.sidecarPath, st);
    if (!fd.valid())
        return std::nullopt;
    std::string bytes(item.resource.length, '\0');
    const ssize_t got = ReadAt(fd.get(), bytes.data(), bytes.size(), item.resource.offset);
    if (got < 0)
        return std::nullopt;
    bytes.resize(static_cast<std::size_t>(got)); // cut short since it was looked at
    return bytes;
}

std::optional<std::string> ReadStreamBytes(const std::string& itemPath, const char* attribute)
{
    if (attribute == SidecarMark)
        return ReadSidecarResource(itemPath);
    if (attribute != MetadataAttribute)
        return SambaStoreKind.readStreamBytes(itemPath, attribute);
    const MacItem item = LookAt(itemPath, true);
    if (item.metadata != Kept::Readable) {
        errno = ENODATA;
        return std::nullopt;
    }
    return ad::AfpInfoBytes(item.finderInfo);
}

// AFP_AfpInfo and AFP_Resource where the server keeps them; the store's
// stream of that name only where it lists it.
DWORD ResolveStream(const ParsedStreamPath& parsed, const StreamItem& item, ResolvedPath& out)
{
    const std::string_view name = parsed.hostName;
    if (parsed.kind != ParsedStreamPath::Kind::NamedStream || item.unfollowable
        || (name != AfpInfoName && name != ResourceName))
        return SambaStoreKind.resolveStream(parsed, item, out);
    const MacItem mac = LookAt(item.path, true);
    const Kept kept = name == AfpInfoName ? mac.metadata : mac.sidecar;
    if (kept == Kept::Readable) {
        const DWORD error = SetStreamOf(parsed, item, out);
        out.attribute = name == AfpInfoName ? MetadataAttribute : SidecarMark;
        return error;
    }
    if (kept == Kept::Unreadable)
        return mac.sidecarError == EACCES && name == ResourceName ? ERROR_ACCESS_DENIED : ERROR_INVALID_NAME;
    const DWORD error = SambaStoreKind.resolveStream(parsed, item, out);
    if (error)
        return error;
    const auto bytes = SambaStoreKind.readStreamBytes(out.file, out.attribute.c_str());
    return bytes && StoreStreamListed(mac, name, static_cast<LONGLONG>(bytes->size())) ? ERROR_SUCCESS
                                                                                        : ERROR_INVALID_NAME;
}

OpenResult OpenStream(const ResolvedPath& path, const OpenRequest& request)
{
    if (path.attribute != MetadataAttribute && path.attribute != SidecarMark)
        return SambaStoreKind.openStream(path, request);
    return OpenStreamSnapshot(path, request, [&] { return ReadStreamBytes(path.file, path.attribute.c_str()); });
}

// What the server keeps but cannot read itself: no row, and what stands in
// the way.
std::u16string StatusNote(const std::string& itemPath, bool followLinks)
{
    const MacItem item = LookAt(itemPath, followLinks);
    std::u16string note;
    if (item.metadata == Kept::Unreadable)
        note = u"AFP_AfpInfo not listed: user.org.netatalk.Metadata holds no AppleDouble header the server reads";
    if (item.sidecar == Kept::Unreadable) {
        note += (note.empty() ? u"" : u"; ") + std::u16string(u"AFP_Resource not listed: \"")
            + FromUtf8(BaseName(item.sidecarPath)) + u"\"";
        note += item.sidecarError
            ? u" cannot be read (err(" + Decimal(Win32ErrorFromErrno(item.sidecarError)) + u"))"
            : std::u16string(u" is no AppleDouble file the server reads");
    }
    const std::u16string store = SambaStoreKind.statusNote(itemPath, followLinks);
    return note.empty() ? store : store + u" \u2013 " + note;
}

} // namespace

extern const VolumeKind SambaMacClientsKind{
    .name = "Samba's streams for Mac clients, on its store for Windows clients",
    .listStreams = ListStreams,
    .colonReachesStream = ColonNeverReachesStream,
    .resolveStream = ResolveStream,
    .streamsOfNewFiles = false,
    .openStream = OpenStream,
    .readStreamBytes = ReadStreamBytes,
    .statusNote = StatusNote,
    .keepsShareModes = true,
};

} // namespace platform::posix
