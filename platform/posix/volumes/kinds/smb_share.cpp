// A share mounted by the kernel's SMB client: the server lists the streams
// (query-info passthrough, share_streams.h); "file:name" reaches one only
// where the mount passes ':' through and keeps inode numbers of its own
// (share_mount.h). The client files a stream under the server's id of its
// file, so the two would share cached pages: a stream is read past the
// cache and never written. The client sends byte-range locks to the
// server, which keeps its own share modes.
#include <cerrno>

#include <fcntl.h>

#include "platform/posix/volumes/share_mount.h"
#include "platform/posix/volumes/share_streams.h"
#include "platform/posix/volumes/volume_kind.h"

namespace platform::posix {

namespace {

// The main stream, then the streams the server lists; none where it
// refuses to list them. Every size is the server's: where the client files
// a stream under its file's id it may give the file a stream's cached
// size, and only where the server gives none is the client's taken. An
// open item is asked, not opened again.
int ListStreams(const VolumeItem& item, const StreamVisitor& visit)
{
    const auto served = ListShareStreams(item.path, item.fd);
    const int error = ListMainStream(item, [&](const ListedStream& main) {
        visit({main.name, served.mainSize.value_or(main.size), main.attribute});
    });
    if (error)
        return error;
    for (const auto& stream : served.streams)
        visit({stream.name, stream.size, {}});
    return 0;
}

bool ColonReachesStream(const std::string& itemPath) { return !MountMapsColons(itemPath); }

// Where the mount cannot reach the server's streams every stream is out
// of reach: a new one would be a file named with the private character,
// and a read would give the file's bytes.
DWORD ResolveStream(const ParsedStreamPath& parsed, const StreamItem& item, ResolvedPath& out)
{
    if (parsed.kind == ParsedStreamPath::Kind::NamedStream && !MountReachesShareStreams(item.path))
        return ERROR_SHARE_MAPS_STREAM_NAMES;
    return SetStreamOf(parsed, item, out);
}

bool CreatesOrWrites(const OpenRequest& request)
{
    return WritesOrTruncates(request) || request.disposition == CREATE_NEW;
}

OpenResult OpenStream(const ResolvedPath& path, const OpenRequest& request)
{
    if (CreatesOrWrites(request))
        return RefuseStreamOpen(path, request);
    return OpenOnHost(path, request, HostOpen{O_DIRECT, true});
}

// None where every stream listed can be saved. The rows' listing just
// before answers for the server where it can.
std::u16string ShareNote(const std::string& itemPath, bool)
{
    const auto answer = ShareListingOf(itemPath);
    if (answer.error == E2BIG)
        return u" \u2013 the server's list of named streams is longer than this client takes; "
               u"load the cifs module with CIFSMaxBufSize=130048";
    if (answer.error)
        return u" \u2013 the server gave no list of named streams; they may be out of reach on this mount";
    if (answer.anyStream && !MountReachesShareStreams(itemPath))
        return u" \u2013 named streams cannot be saved from this mount; "
               u"mount the share with -o nomapposix,noserverino";
    return {};
}

} // namespace

extern const VolumeKind SmbShareKind{
    .name = "SMB share of the kernel's client",
    .listStreams = ListStreams,
    .colonReachesStream = ColonReachesStream,
    .resolveStream = ResolveStream,
    .streamsOfNewFiles = false,
    .openStream = OpenStream,
    .readStreamBytes = NoStreamBytes,
    .statusNote = ShareNote,
    .keepsShareModes = false,
};

} // namespace platform::posix
