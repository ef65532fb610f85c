// The items of a file drop from the shell.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/forms/message.h"

namespace shared {

// One dropped item: the path that is listed and saved, and what the user
// dropped, shown for it. They differ where the desktop handed over a
// location (a URI) rather than a path: then the path is the location's
// local path, or empty with the reason it has none and what to do.
struct TDroppedFile {
    std::u16string Path;
    std::u16string Shown;
    std::u16string NoPathReason;

    bool operator==(const TDroppedFile&) const = default;
};

using TDroppedFiles = std::vector<TDroppedFile>;

// Reads the drop handle carried in a WM_DROPFILES message and returns the
// dropped items in drop order, each path expanded to its full form when the
// file system finds it; none when the drop holds no item. An item with
// neither a path nor a location is left out. Sets the message's result to 0
// and finishes the drop: the handle is gone afterwards.
std::optional<TDroppedFiles> GetDroppedFiles(forms::TMessage& message);

} // namespace shared
