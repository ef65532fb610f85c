/*
 * Lays the Mac streams kept outside the attribute store over the store's own. LookAt takes one
 * snapshot of an item, in which the metadata attribute and the "._name" file each come out absent,
 * readable or unreadable. Listing and finding use that snapshot to decide whether the store's
 * stream of a Mac name counts or the outside form takes its place. Finding returns an attribute
 * name or the sidecar mark, and ReadMacClientStream takes that same string to fetch the bytes,
 * looking at the item anew.
 */
#include "platform/posix/mac_client_streams.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/posix/apple_double.h"
#include "platform/posix/errors.h"
#include "platform/posix/unique_fd.h"

namespace platform::posix {

namespace {

namespace ad = appledouble;

constexpr std::string_view AfpInfoName = "AFP_AfpInfo";
constexpr std::string_view ResourceName = "AFP_Resource";
constexpr const char* MetadataAttribute = "user.org.netatalk.Metadata";
// The mark a stream kept in "._name" carries in place of an attribute name;
// no attribute is named without a namespace.
constexpr std::string_view SidecarMark = "._";
// Room for the server's metadata (402 bytes) and the head of "._name" (50
// bytes before the Finder info), with more to spare.
constexpr std::size_t HeadRoom = 512;

// Unreadable is kept apart from Absent because it still hides the store's stream of the same name,
// while giving no stream of its own.
enum class Kept { Absent, Readable, Unreadable };

// The Mac streams the item keeps outside the store, looked at once.
struct MacItem {
    Kept metadata = Kept::Absent;
    ad::FinderInfo finderInfo{};
    Kept sidecar = Kept::Absent;
    // Has a meaning only while sidecar is Unreadable: an errno, or 0 when "._name" is no regular
    // file or its header was not accepted.
    int sidecarError = 0;
    ad::ResourceRange resource;
    std::string sidecarPath;
};

std::string BaseName(const std::string& hostPath)
{
    const auto slash = hostPath.find_last_of('/');
    return slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
}

// Files the Mac clients never see are ordinary files themselves.
bool IsSidecarName(const std::string& base)
{
    return base.starts_with(SidecarMark);
}

// Sets the metadata state, and the Finder info when it parses. A value longer than HeadRoom is not
// cut short: the call fails with ERANGE.
void LookAtMetadata(const std::string& hostPath, bool followLinks, MacItem& item)
{
    char value[HeadRoom];
    const ssize_t got = followLinks ? ::getxattr(hostPath.c_str(), MetadataAttribute, value, sizeof value)
                                    : ::lgetxattr(hostPath.c_str(), MetadataAttribute, value, sizeof value);
    if (got < 0) {
        item.metadata = NoAttributeHere(errno) ? Kept::Absent : Kept::Unreadable;
        return;
    }
    const auto finderInfo = ad::NetatalkFinderInfo(std::string_view(value, static_cast<std::size_t>(got)));
    item.metadata = finderInfo ? Kept::Readable : Kept::Unreadable;
    if (finderInfo)
        item.finderInfo = *finderInfo;
}

bool IsFolder(const std::string& hostPath, bool followLinks)
{
    struct stat st {};
    const int rc = followLinks ? ::stat(hostPath.c_str(), &st) : ::lstat(hostPath.c_str(), &st);
    return rc == 0 && S_ISDIR(st.st_mode);
}

// "._name" as the server opens it: links followed; only a regular file is
// read (a FIFO or device beside the file is never opened).
UniqueFd OpenSidecar(const std::string& path, struct stat& st)
{
    if (::stat(path.c_str(), &st) != 0)
        return UniqueFd();
    // errno is cleared because nothing failed in the system: callers see an invalid descriptor
    // with error 0, which stands for "not a usable sidecar" rather than an I/O error.
    if (!S_ISREG(st.st_mode)) {
        errno = 0;
        return UniqueFd();
    }
    // The path may have changed since the stat, so the type is checked again on the descriptor.
    // O_NONBLOCK keeps the open from waiting if a FIFO is there now, and the second fstat makes st
    // describe the file that is read.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.valid() && (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))) {
        errno = 0;
        return UniqueFd();
    }
    return fd;
}

// Reads until size bytes are in or the file ends, so a count below size means end of file. An
// error gives a negative result even after some bytes were read.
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

// "._name" beside a file: the server's resource fork when it is a regular
// file holding an AppleDouble header the server reads. The server lists no
// resource fork of a folder.
void LookAtSidecar(const std::string& hostPath, bool followLinks, MacItem& item)
{
    const auto slash = hostPath.find_last_of('/');
    // The mark goes before the last component: "/d/a.txt" gives "/d/._a.txt", and a bare "a.txt"
    // gives "._a.txt".
    item.sidecarPath = (slash == std::string::npos ? std::string() : hostPath.substr(0, slash + 1))
        + std::string(SidecarMark) + BaseName(hostPath);
    struct stat st {};
    const UniqueFd fd = OpenSidecar(item.sidecarPath, st);
    if (!fd.valid()) {
        // Saved first, since IsFolder makes system calls that may overwrite errno. A missing
        // sidecar leaves the state Absent; error 0 from a non-regular one passes the test below
        // and becomes Unreadable.
        const int error = errno;
        if (error != ENOENT && error != ENOTDIR && !IsFolder(hostPath, followLinks))
            SidecarUnreadable(item, error);
        return;
    }
    if (IsFolder(hostPath, followLinks))
        return;
    char head[HeadRoom];
    const ssize_t got = ReadAt(fd.get(), head, sizeof head, 0);
    if (got < 0)
        return SidecarUnreadable(item, errno);
    // A head shorter than HeadRoom is passed with its true length, and the size comes from the
    // descriptor's fstat, so both describe the same open file.
    const auto range = ad::SidecarResource(std::string_view(head, static_cast<std::size_t>(got)),
                                           static_cast<std::uint64_t>(st.st_size));
    if (!range)
        return SidecarUnreadable(item, 0);
    item.sidecar = Kept::Readable;
    item.resource = *range;
}

// An item that is itself a sidecar keeps the default Absent states, so its store streams are
// judged by name and size alone.
MacItem LookAt(const std::string& hostPath, bool followLinks)
{
    MacItem item;
    if (IsSidecarName(BaseName(hostPath)))
        return item;
    LookAtMetadata(hostPath, followLinks, item);
    LookAtSidecar(hostPath, followLinks, item);
    return item;
}

// Whether the server lists the store's stream of this name and size.
bool StoreStreamListed(const MacItem& item, std::string_view name, LONGLONG size)
{
    // An outside form hides the store's stream even when it is unreadable. With no metadata
    // attribute, an AFP_AfpInfo of 60 bytes is listed and one of 59 is not.
    if (name == AfpInfoName)
        return item.metadata == Kept::Absent && size == static_cast<LONGLONG>(ad::AfpInfoSize);
    if (name == ResourceName)
        return item.sidecar == Kept::Absent && size > 0;
    return true;
}

std::optional<std::string> ReadSidecarResource(const std::string& hostPath)
{
    const MacItem item = LookAt(hostPath, true);
    if (item.sidecar != Kept::Readable) {
        // Covers an absent sidecar and one without an accepted header, both of which carry error
        // 0; the caller always gets a non-zero errno.
        errno = item.sidecarError ? item.sidecarError : ENODATA;
        return std::nullopt;
    }
    struct stat st {};
    const UniqueFd fd = OpenSidecar(item.sidecarPath, st);
    if (!fd.valid())
        return std::nullopt;
    // The range was found on an earlier open, so the file may have shrunk: if length is 1000 and
    // 600 bytes arrive, the resize below drops the 400 filler zeros.
    std::string bytes(item.resource.length, '\0');
    const ssize_t got = ReadAt(fd.get(), bytes.data(), bytes.size(), item.resource.offset);
    if (got < 0)
        return std::nullopt;
    bytes.resize(static_cast<std::size_t>(got)); // cut short meanwhile
    return bytes;
}

std::optional<std::string> ReadMetadataAfpInfo(const std::string& hostPath)
{
    const MacItem item = LookAt(hostPath, true);
    if (item.metadata != Kept::Readable) {
        errno = ENODATA;
        return std::nullopt;
    }
    return ad::AfpInfoBytes(item.finderInfo);
}

} // namespace

int VisitMacClientStreams(const std::string& hostPath, bool followLinks, const DosStreamVisitor& visit,
                          const StoreWalk& next)
{
    // Taken before the store's walk, so the filter and the rows added afterwards rest on the same
    // states and a Mac name cannot be reported from both places.
    const MacItem item = LookAt(hostPath, followLinks);
    const int error = next([&](std::string_view name, std::string_view attribute, LONGLONG size) {
        if (StoreStreamListed(item, name, size))
            visit(name, attribute, size);
    });
    // A failed walk ends the listing here; rows already handed to visit stay delivered, but the
    // outside streams are not added.
    if (error)
        return error;
    if (item.metadata == Kept::Readable && ad::FinderInfoShown(item.finderInfo))
        visit(AfpInfoName, MetadataAttribute, static_cast<LONGLONG>(ad::AfpInfoSize));
    if (item.sidecar == Kept::Readable && item.resource.length > 0)
        visit(ResourceName, SidecarMark, static_cast<LONGLONG>(item.resource.length));
    return 0;
}

std::optional<std::string> FindMacClientStream(const std::string& hostPath, std::string_view name,
                                               const std::function<std::optional<std::string>()>& next)
{
    if (name != AfpInfoName && name != ResourceName)
        return next();
    const MacItem item = LookAt(hostPath, true);
    const Kept kept = name == AfpInfoName ? item.metadata : item.sidecar;
    if (kept == Kept::Readable)
        return std::string(name == AfpInfoName ? std::string_view(MetadataAttribute) : SidecarMark);
    if (kept == Kept::Unreadable) {
        // The sidecar's errno belongs to AFP_Resource alone; unreadable metadata is reported as
        // ENODATA even if the sidecar failed as well.
        errno = item.sidecarError && name == ResourceName ? item.sidecarError : ENODATA;
        return std::nullopt;
    }
    auto attribute = next();
    if (!attribute)
        return attribute;
    // The listing rule depends on the size, which the attribute's name does not tell, so the bytes
    // are read just to measure them. Finding thus refuses a store stream that the listing leaves
    // out.
    const auto bytes = ReadAttributeStreamBytes(StreamLayout::ServerAttributes, hostPath, attribute->c_str());
    if (!bytes)
        return std::nullopt;
    if (!StoreStreamListed(item, name, static_cast<LONGLONG>(bytes->size()))) {
        errno = ENODATA;
        return std::nullopt;
    }
    return attribute;
}

// The two optionals differ: an empty outer one passes the attribute back to the store, while an
// outer one holding no bytes means the stream is this layer's but could not be read, with errno
// set.
std::optional<MacStreamBytes> ReadMacClientStream(const std::string& hostPath, std::string_view attribute)
{
    if (attribute == SidecarMark)
        return MacStreamBytes{ReadSidecarResource(hostPath)};
    if (attribute == MetadataAttribute)
        return MacStreamBytes{ReadMetadataAfpInfo(hostPath)};
    return std::nullopt;
}

MacStreamsOutOfReach MacClientStreamsOutOfReach(const std::string& hostPath, bool followLinks)
{
    const MacItem item = LookAt(hostPath, followLinks);
    MacStreamsOutOfReach out;
    out.metadataUnreadable = item.metadata == Kept::Unreadable;
    out.sidecarUnreadable = item.sidecar == Kept::Unreadable;
    if (out.sidecarUnreadable) {
        out.sidecarError = item.sidecarError;
        // Just the last component, "._a.txt" for "/d/._a.txt".
        out.sidecarName = BaseName(item.sidecarPath);
    }
    return out;
}

} // namespace platform::posix
