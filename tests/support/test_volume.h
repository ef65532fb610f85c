// The scratch NTFS volume of the tests, and per-test folders on it and on
// the build folder's own file system (which has no named streams).
#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace testsupport {

// Root of the mounted volume, or empty with the reason why it is missing.
std::filesystem::path NtfsRoot(std::string* reason = nullptr);

// A fresh folder, removed with everything in it when the object goes.
class ScratchDir {
public:
    explicit ScratchDir(const std::filesystem::path& parent);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Path of `name` (UTF-8) inside the folder, on every host.
    std::filesystem::path path(const std::string& name) const;
    std::u16string u16() const;
    // Path of `name` inside the folder, as UTF-16.
    std::u16string u16(const std::string& name) const;

private:
    std::filesystem::path path_;
};

// A folder on the NTFS volume for the running test.
std::filesystem::path NtfsTestParent();
// A folder on a file system without named streams (the build folder).
std::filesystem::path PlainTestParent();
// Whether the host offers such a folder; if not, the reason.
bool PlainFsAvailable(std::string* reason);

// A path as the program takes it: UTF-16, with bytes that are not UTF-8
// kept as the stand-in's escapes.
std::u16string U16(const std::filesystem::path& path);

// The path of the named stream `name` (UTF-8) of `item`: "item:name".
std::filesystem::path StreamPath(const std::filesystem::path& item, const std::string& name);

// Writes bytes to a path (a file or, on the volume, "file:stream").
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);
std::string ReadBytes(const std::filesystem::path& path);
// The first line of a text file, without its line end; empty when there is none.
std::string ReadFirstLine(const std::filesystem::path& path);
// What is left to read through an open handle (void* is a HANDLE).
std::string ReadRest(void* handle);

} // namespace testsupport

// Skips the test when the volume is missing; fails instead under CI=true.
#define REQUIRE_NTFS()                                                          \
    do {                                                                        \
        std::string velmoraNtfsReason;                                          \
        if (testsupport::NtfsRoot(&velmoraNtfsReason).empty()) {                \
            if (std::getenv("CI") && std::string(std::getenv("CI")) == "true")  \
                FAIL() << "NTFS test volume missing: " << velmoraNtfsReason;    \
            GTEST_SKIP() << "NTFS test volume missing: " << velmoraNtfsReason;  \
        }                                                                       \
    } while (0)

// Skips the test where the host has no file system without named streams.
#define REQUIRE_PLAIN_FS()                                                      \
    do {                                                                        \
        std::string velmoraPlainReason;                                         \
        if (!testsupport::PlainFsAvailable(&velmoraPlainReason))                \
            GTEST_SKIP() << velmoraPlainReason;                                 \
    } while (0)
