// An open file, folder or stream behind a file handle.
#pragma once

#include <string>

#include "platform/posix/handles.h"
#include "platform/posix/unique_fd.h"

namespace platform::posix {

// Items opened by their path alone (O_PATH), of which nothing is read:
// special files, whose opening could block (a FIFO without a writer) or
// reach a device of this machine, and reparse points the volume cannot
// follow.
enum class PathOnly {
    No,
    SpecialFile, // FIFO, socket, character or block device
    Unfollowable,
};

struct FileObject : KernelObject {
    static constexpr Kind ObjectKind = Kind::File;
    FileObject() : KernelObject(ObjectKind) {}

    UniqueFd fd;
    UniqueFd lockFd;       // a readable descriptor for the share-mode locks when fd is write-only
    DWORD access = 0;      // the access asked for (GENERIC_READ, GENERIC_WRITE, DELETE)
    bool isFolder = false;
    PathOnly pathOnly = PathOnly::No;
    std::string hostPath;  // as opened: the file, or "file:name" for a stream
    std::string stream;    // the stream name, empty for the file itself
};

} // namespace platform::posix
