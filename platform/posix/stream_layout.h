// Where the named streams of a file or folder are kept on Linux, chosen
// from what its volume answers (mount options do not show in the mount
// table). The listing, the open and the backup walk all ask here.
#pragma once

#include <string>

namespace platform::posix {

enum class StreamLayout {
    // ntfs-3g with streams_interface=windows: "file:name", listed in the
    // attribute "ntfs.streams.list".
    VolumeStreams,
    // ntfs-3g or lowntfs-3g with streams_interface=xattr (their default):
    // stream NAME is the attribute "user.NAME", its value the bytes, and
    // no value over 64 KiB can be read.
    NtfsAttributes,
    // NTFS mounted so that no stream can be reached: ntfs-3g with
    // streams_interface=none, the kernel's ntfs3 and ntfs drivers.
    HiddenByMount,
    // A share mounted by the kernel's SMB client: the server lists the
    // streams (query-info passthrough, share_streams.h); "file:name" reaches
    // one only where the mount passes ':' through (nomapposix).
    ShareStreams,
    // Any other file system: streams a Samba server keeps as
    // "user.DosStream.NAME[:$DATA]", its value the bytes and a NUL.
    ServerAttributes,
};

struct LayoutAnswer {
    StreamLayout layout = StreamLayout::ServerAttributes;
    int error = 0; // errno when the item could not be asked
};

// The layout of the volume under hostPath. Without `followLinks` a
// symbolic link is asked itself (a reparse point the volume cannot follow).
LayoutAnswer ChooseStreamLayout(const std::string& hostPath, bool followLinks = true);

// Whether the layout keeps streams in attributes that a listing reads.
constexpr bool KeepsStreamsInAttributes(StreamLayout layout)
{
    return layout == StreamLayout::NtfsAttributes || layout == StreamLayout::ServerAttributes;
}

} // namespace platform::posix
