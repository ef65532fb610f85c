// The test data set's bytes, spelled out here independently of the program
// that writes them, and a scope that works in a given folder.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// U+FEFF then the ASCII text, UTF-16 little-endian.
std::string BomLe(const std::string& ascii);
// 1000 blocks of 1000 bytes, block k (from 1) filled with k mod 256.
std::string BinaryStreamBytes();
// U+FEFF then 古池や蛙飛込む水の音, little-endian, as the bytes stand.
const std::string& HaikuStreamBytes();

// The process's current directory is `dir` while the object lives.
class InDirectory {
public:
    explicit InDirectory(const std::filesystem::path& dir);
    ~InDirectory();
    InDirectory(const InDirectory&) = delete;
    InDirectory& operator=(const InDirectory&) = delete;

private:
    std::filesystem::path previous_;
};

} // namespace testsupport
