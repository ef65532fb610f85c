// Limits the size of the files this process writes, for as long as the
// object lives: a write past the limit fails as on a full disk, with the
// system's "file too large" error. Only where the host offers such a limit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace testsupport {

class FileSizeLimit {
public:
    // Whether the host can limit the size of a process's files; if not, why.
    static bool Supported(std::string* reason);

    explicit FileSizeLimit(std::uint64_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct Saved;
    std::unique_ptr<Saved> saved_;
};

} // namespace testsupport
