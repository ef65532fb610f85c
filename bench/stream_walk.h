// One whole enumeration of an item's data streams, as any lister of them
// runs it: AdsFindFirst, AdsFindNext until it fails, AdsFindClose.
#pragma once

#include <string>

namespace enumbench {

// Walks `path` under the given strategy (backup walk or find-stream
// functions); returns the number of streams reported.
int WalkStreams(const std::u16string& path, bool backupWalk);

} // namespace enumbench
