// Folder creation as the class library offers it.
#pragma once

#include <string>

namespace runtime {

// Creates the folder and any missing parents; true when it exists after.
bool ForceDirectories(const std::u16string& dir);

} // namespace runtime
