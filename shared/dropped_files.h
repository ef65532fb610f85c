// The paths of a file drop from the shell.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/forms/message.h"

namespace shared {

using TDroppedFiles = std::vector<std::u16string>;

// Reads the drop handle carried in a WM_DROPFILES message and returns the
// dropped paths in drop order, each expanded to its full form when the file
// system finds it; none when the drop holds no item. Sets the message's
// result to 0 and finishes the drop: the handle is gone afterwards.
std::optional<TDroppedFiles> GetDroppedFiles(forms::TMessage& message);

} // namespace shared
