// For tests only: the moment between the stand-in's look at what a path is
// and its open of it, where a test changes what the path is. The program
// never calls this.
#pragma once

#include <functional>
#include <string>

namespace platform::testseam {

// Calls `between` with the host path each time CreateFileW has found it no
// special file and is about to open it; an empty one stops.
void BetweenCheckAndOpen(std::function<void(const std::string& hostPath)> between);

} // namespace platform::testseam
