/*
 * Lists, resolves and opens streams whose bytes live in extended attributes. Resolving stores the
 * attribute's name in the ResolvedPath, and the open later reads that attribute by name. The bytes
 * go into a sealed memory file whose descriptor backs the FileObject, so later changes to the
 * attribute do not reach an open handle. Failures of the host calls travel through errno, which
 * has to be read before another call can replace it.
 */
#include "platform/posix/volumes/attribute_store.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/posix/errors.h"

namespace platform::posix {

namespace {

bool OnlyReads(const OpenRequest& request)
{
    return !(request.access & (GENERIC_WRITE | DELETE))
        && (request.disposition == OPEN_EXISTING || request.disposition == OPEN_ALWAYS);
}

// An anonymous, sealed file holding the bytes: read, seeked and asked for
// its size like the file it stands for, and never written.
UniqueFd SealedCopy(const std::string& bytes)
{
    // Without MFD_ALLOW_SEALING the seals added below would be refused.
    UniqueFd fd(::memfd_create("velmora-stream", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!fd.valid())
        return fd;
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A write may take only part of the bytes, so the loop goes on from `done`; empty input
        // skips it and gives an empty file.
        const ssize_t put = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return UniqueFd();
        done += static_cast<std::size_t>(put);
    }
    // Writing left the offset at the end, so it is rewound for the first read. The seals come last
    // because F_SEAL_WRITE would block the copy itself; F_SEAL_SEAL then fixes the set.
    if (::lseek(fd.get(), 0, SEEK_SET) < 0
        || ::fcntl(fd.get(), F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL) < 0)
        return UniqueFd();
    return fd;
}

} // namespace

int ListAttributeStore(AttributeForm form, const VolumeItem& item, const StreamVisitor& visit)
{
    if (const int error = ListMainStream(item, visit))
        return error;
    return VisitAttributeStreams(form, item.path, item.followLinks,
                                 [&](std::string_view name, std::string_view attribute, LONGLONG size) {
                                     // The views point into the walk's own list buffer, so a
                                     // visitor that keeps them past this call must copy them.
                                     visit({name, size, attribute});
                                 });
}

DWORD ResolveAttributeStore(AttributeForm form, const ParsedStreamPath& parsed, const StreamItem& item,
                            ResolvedPath& out)
{
    if (parsed.kind != ParsedStreamPath::Kind::NamedStream || item.unfollowable)
        return ERROR_INVALID_NAME;
    auto attribute = FindAttributeStream(form, item.path, parsed.hostName);
    if (!attribute)
        return errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_INVALID_NAME;
    const DWORD error = SetStreamOf(parsed, item, out);
    // Keeps the form that was found, for example "user.DosStream.x:$DATA" rather than the untyped
    // name, so the open need not search again.
    out.attribute = std::move(*attribute);
    return error;
}

OpenResult OpenAttributeStore(AttributeForm form, const ResolvedPath& path, const OpenRequest& request)
{
    return OpenStreamSnapshot(path, request,
                              [&] { return ReadAttributeStreamBytes(form, path.file, path.attribute.c_str()); });
}

OpenResult OpenStreamSnapshot(const ResolvedPath& path, const OpenRequest& request,
                              const std::function<std::optional<std::string>()>& readBytes)
{
    OpenResult result;
    // Checked before anything is read, so a refused open costs no attribute access.
    if (!OnlyReads(request)) {
        result.error = ERROR_INVALID_NAME;
        return result;
    }
    const auto bytes = readBytes();
    if (!bytes) {
        result.error = Win32ErrorForAttribute(errno);
        return result;
    }
    UniqueFd fd = SealedCopy(*bytes);
    if (!fd.valid()) {
        result.error = Win32ErrorFromErrno(errno);
        return result;
    }
    auto file = std::make_shared<FileObject>();
    file->fd = std::move(fd);
    file->access = request.access;
    file->hostPath = path.host;
    file->stream = path.stream;
    // OPEN_ALWAYS on an existing stream succeeds with ERROR_ALREADY_EXISTS, as on Windows, so a
    // nonzero error here still comes with a file.
    result.error = request.disposition == OPEN_ALWAYS ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS;
    result.file = std::move(file);
    return result;
}

} // namespace platform::posix
