// What the fault tests share: a stream on a volume with known bytes, the
// size a listing gives for it, and the system's text for an error code.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "tests/support/test_volume.h"

namespace faults {

// Bytes that differ from block to block, so a misplaced chunk shows.
std::string Pattern(std::size_t size);

using testsupport::U16;

// The size that an enumeration of `item` (backup walk or find-stream
// functions) reports for `streamName` (":name:$DATA"); -1 when not listed.
std::int64_t ListedSize(const std::filesystem::path& item, const std::u16string& streamName, bool backupWalk);

struct Listed {
    std::u16string name;
    std::int64_t size;
    bool operator==(const Listed&) const = default;
};

void PrintTo(const Listed& stream, std::ostream* out);

// Every stream one enumeration of `item` reports, and how it ended.
struct Listing {
    std::vector<Listed> streams;
    DWORD lastError = ERROR_SUCCESS;
};
Listing ListAll(const std::u16string& item, bool backupWalk);

// The system's text for `code` as the reports show it (no trailing ".\r\n"),
// in UTF-8.
std::string SystemText(DWORD code);

// What a report after a failure part-way says of the destination, UTF-8:
// ". N of M bytes were written; the partial file is left at "PATH"."
std::string PartialFileNote(std::int64_t written, std::int64_t size, const std::filesystem::path& destination);

} // namespace faults
