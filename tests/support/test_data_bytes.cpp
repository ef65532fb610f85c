/*
 * Builds the expected bytes of the test streams in memory, and switches the current directory for
 * a scope. That directory belongs to the whole process, so nested scopes must end in reverse
 * order.
 */
#include "tests/support/test_data_bytes.h"

namespace testsupport {

std::string BomLe(const std::string& ascii)
{
    std::string bytes = "\xFF\xFE";
    for (char c : ascii)
        bytes += std::string{c, '\0'};
    return bytes;
}

std::string BinaryStreamBytes()
{
    std::string bytes(1000000, '\0');
    // Block 256 wraps to 0, and the last, 1000, holds 232.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i / 1000 + 1) % 256);
    return bytes;
}

const std::string& HaikuStreamBytes()
{
    // 2 bytes of mark plus 10 characters of 2 bytes make 22.
    static const std::string bytes("\xFF\xFE\xE4\x53\x60\x6C\x84\x30\xD9\x86\xDB\x98\xBC\x8F"
                                   "\x80\x30\x34\x6C\x6E\x30\xF3\x97",
                                   22);
    return bytes;
}

InDirectory::InDirectory(const std::filesystem::path& dir) : previous_(std::filesystem::current_path())
{
    std::filesystem::current_path(dir);
}

InDirectory::~InDirectory() { std::filesystem::current_path(previous_); }

} // namespace testsupport
