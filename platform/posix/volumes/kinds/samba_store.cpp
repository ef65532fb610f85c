// Any other file system: the streams a Samba server keeps for its Windows
// clients (vfs_streams_xattr) as attributes "user.DosStream.NAME:$DATA"
// (or without the type), each value the stream's bytes and a NUL.
#include "platform/posix/volumes/attribute_store.h"

namespace platform::posix {

namespace {

int ListStreams(const VolumeItem& item, const StreamVisitor& visit)
{
    return ListAttributeStore(AttributeForm::Server, item, visit);
}

DWORD ResolveStream(const ParsedStreamPath& parsed, const StreamItem& item, ResolvedPath& out)
{
    return ResolveAttributeStore(AttributeForm::Server, parsed, item, out);
}

OpenResult OpenStream(const ResolvedPath& path, const OpenRequest& request)
{
    return OpenAttributeStore(AttributeForm::Server, path, request);
}

std::optional<std::string> ReadStreamBytes(const std::string& itemPath, const char* attribute)
{
    return ReadAttributeStreamBytes(AttributeForm::Server, itemPath, attribute);
}

} // namespace

extern const VolumeKind SambaStoreKind{
    .name = "Samba's store for Windows clients",
    .listStreams = ListStreams,
    .colonReachesStream = ColonNeverReachesStream,
    .resolveStream = ResolveStream,
    .streamsOfNewFiles = false,
    .openStream = OpenStream,
    .readStreamBytes = ReadStreamBytes,
    .statusNote = NoStatusNote,
    .keepsShareModes = true,
};

} // namespace platform::posix
