// ntfs-3g mounted with streams_interface=windows: stream NAME is the file
// "file:NAME", every name listed in the attribute "ntfs.streams.list", and
// is read, written and created like any file.
#include <sys/stat.h>

#include "platform/posix/volumes/streams_list.h"
#include "platform/posix/volumes/volume_kind.h"

namespace platform::posix {

namespace {

int ListStreams(const VolumeItem& item, const StreamVisitor& visit)
{
    if (const int error = ListMainStream(item, visit))
        return error;
    const auto list = ReadStreamsList(item.path, item.followLinks);
    if (list.support == StreamSupport::Error)
        return list.error;
    std::string streamPath;
    for (const auto& name : list.names) {
        streamPath.assign(item.path).append(":").append(name);
        struct stat st {};
        if (::lstat(streamPath.c_str(), &st) < 0)
            continue; // removed since the list was read
        visit({name, st.st_size, {}});
    }
    return 0;
}

bool ColonAlwaysReachesStream(const std::string&) { return true; }

OpenResult OpenStream(const ResolvedPath& path, const OpenRequest& request) { return OpenOnHost(path, request); }

} // namespace

extern const VolumeKind NtfsStreamInterfaceKind{
    .name = "ntfs-3g streams_interface=windows",
    .listStreams = ListStreams,
    .colonReachesStream = ColonAlwaysReachesStream,
    .resolveStream = SetStreamOf,
    .streamsOfNewFiles = true,
    .openStream = OpenStream,
    .readStreamBytes = NoStreamBytes,
    .statusNote = NoStatusNote,
    .keepsShareModes = true,
};

} // namespace platform::posix
