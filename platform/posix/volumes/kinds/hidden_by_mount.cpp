// NTFS mounted so that no stream can be reached: ntfs-3g with
// streams_interface=none, the kernel's ntfs3 and ntfs drivers. Only the
// main stream is listed, and the note tells how to mount it instead.
#include "platform/posix/volumes/ntfs_notes.h"
#include "platform/posix/volumes/volume_kind.h"

namespace platform::posix {

namespace {

std::u16string HiddenNote(const std::string&, bool) { return HiddenByMountNote(); }

} // namespace

extern const VolumeKind HiddenByMountKind{
    .name = "NTFS with streams hidden by the mount",
    .listStreams = ListMainStream,
    .colonReachesStream = ColonNeverReachesStream,
    .resolveStream = RefuseStreamPath,
    .streamsOfNewFiles = false,
    .openStream = RefuseStreamOpen,
    .readStreamBytes = NoStreamBytes,
    .statusNote = HiddenNote,
    .keepsShareModes = true,
};

} // namespace platform::posix
