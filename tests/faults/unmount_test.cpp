// The volume taken away during a copy, on a small NTFS volume the test
// makes for itself. A lazy unmount leaves the open source and destination
// working, so the copy completes; when the process serving the volume
// ends as well (a device gone), the copy ends in a clear report. Neither
// hangs, leaks a handle or shows "&Ok" for bytes that did not arrive.
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/faults/copy_run.h"
#include "tests/faults/fault_support.h"
#include "tests/faults/process_usage.h"
#include "tests/faults/scratch_mount.h"
#include "tests/support/test_volume.h"

namespace fs = std::filesystem;

namespace {

using faults::CopyRun;
using faults::ScratchMount;
using faults::U16;

constexpr std::size_t StreamBytes = 8 << 20;

enum class Taken { LazyUnmount, DeviceGone };
enum class Side { Source, Destination };

struct UnmountCase {
    Taken taken;
    Side volumeSide; // which end of the copy is on the volume
};

void PrintTo(const UnmountCase& c, std::ostream* out)
{
    *out << (c.taken == Taken::LazyUnmount ? "lazy unmount" : "device gone") << " under the "
         << (c.volumeSide == Side::Source ? "source" : "destination");
}

class VolumeTaken : public ::testing::TestWithParam<UnmountCase> {};

TEST_P(VolumeTaken, DuringACopy)
{
    const auto [taken, side] = GetParam();
    faults::WarmUpWindows();
    ScratchMount volume(ScratchMount::Kind::Ntfs, testsupport::PlainTestParent(), 32768);
    REQUIRE_MOUNT(volume);
    testsupport::ScratchDir plain(testsupport::PlainTestParent());
    const std::string bytes = faults::Pattern(StreamBytes);
    const fs::path carrier = (side == Side::Source ? volume.root() : plain.path()) / "carrier.txt";
    testsupport::WriteBytes(carrier, "main");
    const fs::path streamFile = side == Side::Source ? fs::path(carrier.string() + ":big") : carrier;
    testsupport::WriteBytes(streamFile, bytes);
    volume.Remount();
    REQUIRE_MOUNT(volume);
    const std::u16string source = side == Side::Source ? U16(carrier) + u":big:$DATA" : U16(carrier);
    const fs::path saved = (side == Side::Source ? plain.path() : volume.root()) / "saved.bin";
    const std::size_t descriptors = faults::OpenDescriptors();

    const CopyRun run = faults::RunCopy(source, U16(saved), StreamBytes, [&] {
        volume.UnmountLazily();
        if (taken == Taken::DeviceGone)
            volume.KillDaemon();
    });

    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(faults::OpenDescriptors(), descriptors);
    if (taken == Taken::LazyUnmount) {
        EXPECT_TRUE(run.report.empty()) << run.report;
        EXPECT_EQ(run.buttonAtClose, "&Ok");
        EXPECT_EQ(run.modalResult, 1);
        if (side == Side::Source) {
            EXPECT_EQ(testsupport::ReadBytes(saved), bytes) << "every byte arrived";
        }
        return;
    }
    const char* verb = side == Side::Source ? "Cannot read" : "Cannot write";
    const fs::path failing = side == Side::Source ? fs::path(carrier.string() + ":big:$DATA") : saved;
    // The driver's end leaves the volume's files unreachable (ENOTCONN):
    // the device is no longer there. A call the copy's thread had already
    // made when the driver ended is aborted instead (ECONNABORTED); the
    // copy runs its chunks back to back, so either may come first.
    const std::string failed = std::string(verb) + " file \"" + failing.string() + "\". ";
    EXPECT_THAT(run.report,
                ::testing::AnyOf(::testing::StartsWith(failed + faults::SystemText(ERROR_DEV_NOT_EXIST) + ". "),
                                 ::testing::StartsWith(failed + faults::SystemText(ERROR_CONNECTION_ABORTED) + ". ")));
    EXPECT_THAT(run.report, ::testing::EndsWith(" of " + std::to_string(StreamBytes) +
                                                " bytes were written; the partial file is left at \"" +
                                                saved.string() + "\"."));
    EXPECT_EQ(run.buttonAtClose, "&Close");
    EXPECT_EQ(run.modalResult, 2);
    EXPECT_LT(run.barAtClose, 100);
    if (side == Side::Source) {
        const std::string written = testsupport::ReadBytes(saved);
        EXPECT_LT(written.size(), StreamBytes);
        EXPECT_EQ(written, bytes.substr(0, written.size())) << "only what was read, in place";
    }
    if (side == Side::Destination) {
        EXPECT_EQ(testsupport::ReadBytes(carrier), bytes) << "the source is intact";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, VolumeTaken,
                         ::testing::Values(UnmountCase{Taken::LazyUnmount, Side::Source},
                                           UnmountCase{Taken::LazyUnmount, Side::Destination},
                                           UnmountCase{Taken::DeviceGone, Side::Source},
                                           UnmountCase{Taken::DeviceGone, Side::Destination}));

} // namespace
