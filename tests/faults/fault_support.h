// What the fault tests share: a stream on a volume with known bytes, the
// size a listing gives for it, and the system's text for an error code.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include <QString>

#include "platform/win32.h"

namespace faults {

// Bytes that differ from block to block, so a misplaced chunk shows.
std::string Pattern(std::size_t size);

std::u16string U16(const std::filesystem::path& path);

// The size that an enumeration of `item` (backup walk or find-stream
// functions) reports for `streamName` (":name:$DATA"); -1 when not listed.
std::int64_t ListedSize(const std::filesystem::path& item, const std::u16string& streamName, bool backupWalk);

// The system's text for `code` as the reports show it (no trailing ".\r\n").
QString SystemText(DWORD code);

} // namespace faults
