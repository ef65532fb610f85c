// File systems a fault test makes for itself and takes down again: a small
// NTFS volume of its own (so the shared test volume is never unmounted), a
// small tmpfs that fills up, and a read-only one. Making them needs root
// and the mount tools; where they are missing the test is skipped with the
// reason, and fails instead under CI=true.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace faults {

// Runs a program with arguments; returns its exit status (or -1), with
// what it printed in `output`.
int RunProgram(const std::vector<std::string>& argv, std::string* output = nullptr);

// The suite's own file system that fails on purpose (failing_fs.cpp): its
// options, such as "--fail-flush" or "--block=write@65536".
struct FailingFsOptions {
    std::vector<std::string> args;
};

// How an NTFS volume is mounted: the FUSE driver and its options.
struct NtfsMountOptions {
    std::string program = "ntfs-3g";
    std::string options = "streams_interface=windows"; // empty: the driver's defaults
};

class ScratchMount {
public:
    enum class Kind {
        Ntfs,          // ntfs-3g with Windows-style named streams
        Tmpfs,         // `sizeKiB` of room
        ReadOnlyTmpfs, // holds one file "existing", mounted read-only
    };

    // Mounts a new file system of this kind under `parent`.
    ScratchMount(Kind kind, const std::filesystem::path& parent, unsigned sizeKiB = 16384);
    // Mounts a new NTFS volume under `parent` with this driver and options.
    ScratchMount(const NtfsMountOptions& how, const std::filesystem::path& parent, unsigned sizeKiB = 16384);
    // Mounts a new failing file system under `parent`, empty.
    ScratchMount(const FailingFsOptions& how, const std::filesystem::path& parent);
    // Mounts a copy of the NTFS image `image` under `parent` this way.
    ScratchMount(const NtfsMountOptions& how, const std::filesystem::path& parent,
                 const std::filesystem::path& image);
    ~ScratchMount();
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;

    // Empty once mounted; otherwise why it could not be.
    const std::string& failure() const { return failure_; }
    const std::filesystem::path& root() const { return root_; }
    // The ntfs-3g process serving an NTFS volume (kept in the foreground).
    int daemon() const { return daemon_; }

    // The NTFS volume's image.
    std::filesystem::path image() const { return base_ / "volume.img"; }
    // Unmounts the NTFS volume and waits for its process, so that all it
    // wrote is in the image.
    void Stop();
    // Unmounts and mounts the volume again, so that nothing of it is left
    // in the page cache and reads reach the process serving it.
    void Remount();
    // Detaches the mount at once, even while files on it are open.
    void UnmountLazily();
    // Ends the process serving the volume, as when a device goes away.
    void KillDaemon();
    // The failing file system holds a call now ("--block=…").
    bool CallBlocked() const;
    // Lets the call it holds go on.
    void ReleaseBlockedCall();

private:
    bool MakeMountPoint();
    void StartCleaner();
    void MountNtfs(unsigned sizeKiB);
    void StartNtfs();
    void StartDaemon(const std::vector<std::string>& argv, const std::string& name);
    void StopFailingFs();
    void MountTmpfs(unsigned sizeKiB, bool readOnly);
    void Unmount();

    std::filesystem::path base_;
    std::filesystem::path root_;
    std::string failure_;
    NtfsMountOptions ntfs_;
    int daemon_ = -1;
    int cleaner_ = -1; // the pipe's end whose closing starts the cleaner
    bool mounted_ = false;
    bool failing_ = false;
};

} // namespace faults

// Skips the test when the mount could not be made; fails under CI=true.
#define REQUIRE_MOUNT(mount)                                                   \
    do {                                                                       \
        if (!(mount).failure().empty()) {                                      \
            const char* velmoraCi = std::getenv("CI");                         \
            if (velmoraCi && std::string(velmoraCi) == "true")                 \
                FAIL() << "cannot mount: " << (mount).failure();               \
            GTEST_SKIP() << "cannot mount: " << (mount).failure();             \
        }                                                                      \
    } while (0)
