/*
 * Reports the file size limit as unsupported on Windows and gives the reason; building or
 * destroying the object changes nothing.
 */
#include "tests/support/file_size_limit.h"

namespace testsupport {

struct FileSizeLimit::Saved {};

bool FileSizeLimit::Supported(std::string* reason)
{
    if (reason)
        *reason = "Windows has no limit on the size of the files one process writes";
    return false;
}

FileSizeLimit::FileSizeLimit(std::uint64_t) {}

FileSizeLimit::~FileSizeLimit() = default;

} // namespace testsupport
