// The shell's item lists in the stand-in: one heap block holding a
// folder's absolute path as NUL-terminated UTF-16, freed with
// CoTaskMemFree like every shell allocation.
#pragma once

#include <optional>
#include <string>

#include "platform/posix/shell_api.h"

namespace platform::posix {

// A new item list for `path`; null when memory runs out.
PIDLIST_ABSOLUTE NewItemList(const std::u16string& path);
// The path an item list holds; empty for none.
std::u16string ItemListPath(PCIDLIST_ABSOLUTE list);
// The absolute, normalised form of `path` when it names an existing
// folder.
std::optional<std::u16string> ExistingFolder(const std::u16string& path);

} // namespace platform::posix
