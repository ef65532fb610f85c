/*
 * Converts paths to and from the escaped form of mountinfo's fields and looks a folder up in that
 * table. Decoding an encoded path gives the path back, because the backslash itself is escaped
 * too.
 */
#include "tests/support/mount_points.h"

#include <fstream>
#include <sstream>

namespace testsupport {

namespace {

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

} // namespace

std::string DecodeMountInfoPath(std::string_view field)
{
    std::string path;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // A backslash without three octal digits after it is kept as it stands.
        if (field[i] == '\\' && i + 3 < field.size() && IsOctal(field[i + 1]) && IsOctal(field[i + 2]) &&
            IsOctal(field[i + 3])) {
            path += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            path += field[i];
        }
    }
    return path;
}

std::string EncodeMountInfoPath(std::string_view path)
{
    std::string field;
    for (const char c : path) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\\') {
            const auto byte = static_cast<unsigned char>(c);
            field += '\\';
            // Three octal digits, highest first: a space, 32, gives 0, 4 and 0, so \040.
            field += static_cast<char>('0' + byte / 64);
            field += static_cast<char>('0' + byte / 8 % 8);
            field += static_cast<char>('0' + byte % 8);
        } else {
            field += c;
        }
    }
    return field;
}

bool IsMountPoint(const std::filesystem::path& dir)
{
    std::ifstream mounts("/proc/self/mountinfo");
    std::string line;
    while (std::getline(mounts, line)) {
        std::istringstream fields(line);
        std::string id, parent, devno, root, point;
        fields >> id >> parent >> devno >> root >> point;
        // The texts must be equal, so a trailing slash in `dir` prevents a match.
        if (DecodeMountInfoPath(point) == dir.string())
            return true;
    }
    return false;
}

} // namespace testsupport
