// The one place that tells an item's kind of volume.
#pragma once

#include <string>

#include "platform/posix/volumes/volume_kind.h"

namespace platform::posix {

struct VolumeChoice {
    const VolumeKind* kind = nullptr; // set when error is 0
    int error = 0;                    // errno when the item could not be asked
};

// The kind of volume under hostPath, from its file system's type where
// that tells, else from what the volume answers (mount options do not show
// in the mount table). Without `followLinks` a symbolic link is asked
// itself (a reparse point the volume cannot follow).
VolumeChoice ChooseVolumeKind(const std::string& hostPath, bool followLinks = true);

// The kind of an open file's volume as its file system's type alone tells
// (an open asks no attribute of it): what the type does not tell is taken
// for a local volume, whose share modes the stand-in keeps.
const VolumeKind& VolumeKindOfOpenFile(int fd);

} // namespace platform::posix
