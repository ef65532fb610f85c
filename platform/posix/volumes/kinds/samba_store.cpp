// Any other file system: the streams a Samba server keeps for its Windows
// clients (vfs_streams_xattr) as attributes "user.DosStream.NAME:$DATA"
// (or without the type), each value the stream's bytes and a NUL.
#include "platform/posix/volumes/attribute_store.h"

namespace platform::posix {

namespace {

using Store = AttributeStoreOperations<AttributeForm::Server>;

} // namespace

extern const VolumeKind SambaStoreKind{
    .name = "Samba's store for Windows clients",
    .listStreams = Store::ListStreams,
    .colonReachesStream = ColonNeverReachesStream,
    .resolveStream = Store::ResolveStream,
    .streamsOfNewFiles = false,
    .openStream = Store::OpenStream,
    .readStreamBytes = Store::ReadStreamBytes,
    .statusNote = NoStatusNote,
    .keepsShareModes = true,
};

} // namespace platform::posix
