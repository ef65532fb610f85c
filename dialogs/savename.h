// The file name proposed for saving a stream, derived from its display
// name (the item's file name followed by the stream name).
#pragma once

#include <string>

namespace dialogs {

// Drops the first ":$DATA", turns the first remaining colon into a dot and
// leaves out every character a file name may not hold, and every one that
// cannot be seen (controls, zero-width, direction overrides: those the
// rows show as escapes), so the name shown is the name created:
// "velmora.txt:ZZZ:$DATA" gives "velmora.txt.ZZZ".
std::u16string ProposedSaveName(const std::u16string& displayName);

} // namespace dialogs
