/*
 * Checks how POSIX errno values become Win32 error codes, and how the thread's last error reports
 * them. Two parameterised suites feed tables of errno values through the general mapping and
 * through the one for extended attributes, where some values count as "nothing there" and not as a
 * failure. The remaining tests use real paths in a scratch folder, a second thread and two device
 * nodes, and read the outcome through GetLastError. That value belongs to the calling thread and
 * later calls may replace it, so each check of it comes straight after the call it judges.
 */
#include "platform/posix/errors.h"

#include <cerrno>
#include <thread>

#include <gtest/gtest.h>

#include "tests/platform/platform_test_support.h"
#include "tests/support/test_volume.h"

using platform::posix::MissingPathError;
using platform::posix::Win32ErrorFromErrno;
using platformtest::HandleGuard;
using platformtest::Open;

namespace {

// One row of the general table: the errno passed in and the Win32 code that must come back.
struct ErrnoCase {
    int err;
    DWORD code;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ErrnoCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const ErrnoCase& c, std::ostream* out) { *out << "errno " << c.err; }

class ErrnoMappingTest : public testing::TestWithParam<ErrnoCase> {};

TEST_P(ErrnoMappingTest, GivesTheCodeWindowsGivesForTheCondition)
{
    EXPECT_EQ(Win32ErrorFromErrno(GetParam().err), GetParam().code) << "errno " << GetParam().err;
}

// Several errno values may share one code, so the mapping cannot be turned round: EACCES, EPERM
// and EISDIR all give ERROR_ACCESS_DENIED, and ENOSPC and EDQUOT both give ERROR_DISK_FULL. A
// change to a shared code therefore touches several rows.
INSTANTIATE_TEST_SUITE_P(Cases, ErrnoMappingTest,
                         testing::Values(ErrnoCase{ENOENT, ERROR_FILE_NOT_FOUND},
                                         ErrnoCase{ENOTDIR, ERROR_PATH_NOT_FOUND},
                                         ErrnoCase{EACCES, ERROR_ACCESS_DENIED},
                                         ErrnoCase{EPERM, ERROR_ACCESS_DENIED},
                                         ErrnoCase{EISDIR, ERROR_ACCESS_DENIED},
                                         ErrnoCase{EBADF, ERROR_INVALID_HANDLE},
                                         ErrnoCase{ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
                                         ErrnoCase{EROFS, ERROR_WRITE_PROTECT},
                                         ErrnoCase{EBUSY, ERROR_SHARING_VIOLATION},
                                         ErrnoCase{ENOSPC, ERROR_DISK_FULL},
                                         ErrnoCase{EDQUOT, ERROR_DISK_FULL},
                                         ErrnoCase{EEXIST, ERROR_FILE_EXISTS},
                                         ErrnoCase{ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
                                         ErrnoCase{EILSEQ, ERROR_INVALID_NAME},
                                         ErrnoCase{EINVAL, ERROR_INVALID_PARAMETER},
                                         ErrnoCase{EIO, ERROR_IO_DEVICE},
                                         ErrnoCase{ELOOP, ERROR_CANT_RESOLVE_FILENAME},
                                         ErrnoCase{ELIBACC, ERROR_CANT_ACCESS_FILE},
                                         ErrnoCase{ENXIO, ERROR_CANT_ACCESS_FILE},
                                         ErrnoCase{ENODEV, ERROR_CANT_ACCESS_FILE},
                                         ErrnoCase{EOPNOTSUPP, ERROR_NOT_SUPPORTED},
                                         // A volume, a device or a server gone away.
                                         ErrnoCase{ENOTCONN, ERROR_DEV_NOT_EXIST},
                                         ErrnoCase{ENOLINK, ERROR_DEV_NOT_EXIST},
                                         ErrnoCase{ENOMEDIUM, ERROR_NOT_READY},
                                         ErrnoCase{ESTALE, ERROR_FILE_INVALID},
                                         ErrnoCase{ECONNRESET, ERROR_NETNAME_DELETED},
                                         ErrnoCase{ENETRESET, ERROR_NETNAME_DELETED},
                                         ErrnoCase{ESHUTDOWN, ERROR_NETNAME_DELETED},
                                         ErrnoCase{ECONNABORTED, ERROR_CONNECTION_ABORTED},
                                         ErrnoCase{ETIMEDOUT, ERROR_SEM_TIMEOUT},
                                         ErrnoCase{EHOSTDOWN, ERROR_HOST_DOWN},
                                         ErrnoCase{EHOSTUNREACH, ERROR_HOST_UNREACHABLE},
                                         ErrnoCase{ENETUNREACH, ERROR_NETWORK_UNREACHABLE},
                                         ErrnoCase{ECONNREFUSED, ERROR_CONNECTION_REFUSED},
                                         ErrnoCase{ENETDOWN, ERROR_UNEXP_NET_ERR},
                                         ErrnoCase{EREMOTEIO, ERROR_UNEXP_NET_ERR},
                                         ErrnoCase{EXDEV, ERROR_GEN_FAILURE}));

// One errno seen by three functions. In the table each row with noAttributeHere set also has
// noAttributeStreamsHere set, but not the other way round: the walk over streams tolerates more
// than a request for a single attribute does.
struct AttributeErrorCase {
    int err;
    bool noAttributeHere;
    bool noAttributeStreamsHere;
    DWORD code;
};

void PrintTo(const AttributeErrorCase& c, std::ostream* out) { *out << "errno " << c.err; }

class AttributeErrorTest : public testing::TestWithParam<AttributeErrorCase> {};

// A file system without attributes, or an item without the one asked for,
// is no error; nor, in a walk over stream attributes, a list the volume
// will not give; a gone attribute is a missing file, one over 64 KiB too
// large; the rest as any call.
TEST_P(AttributeErrorTest, TellsAMissingAttributeFromAFailure)
{
    EXPECT_EQ(platform::posix::NoAttributeHere(GetParam().err), GetParam().noAttributeHere);
    EXPECT_EQ(platform::posix::NoAttributeStreamsHere(GetParam().err), GetParam().noAttributeStreamsHere);
    EXPECT_EQ(platform::posix::Win32ErrorForAttribute(GetParam().err), GetParam().code);
}

// EINVAL and E2BIG are the rows where the two predicates differ: false for one attribute, true for
// the walk. The code is checked even where a predicate is true, so ENODATA must still turn into
// ERROR_FILE_NOT_FOUND for a caller that wants an error. EACCES, ENOENT and EIO give the same
// codes here as in the general table.
INSTANTIATE_TEST_SUITE_P(Cases, AttributeErrorTest,
                         testing::Values(AttributeErrorCase{ENODATA, true, true, ERROR_FILE_NOT_FOUND},
                                         AttributeErrorCase{ENOTSUP, true, true, ERROR_NOT_SUPPORTED},
                                         AttributeErrorCase{ENOSYS, true, true, ERROR_GEN_FAILURE},
                                         AttributeErrorCase{EINVAL, false, true, ERROR_INVALID_PARAMETER},
                                         AttributeErrorCase{E2BIG, false, true, ERROR_FILE_TOO_LARGE},
                                         AttributeErrorCase{EACCES, false, false, ERROR_ACCESS_DENIED},
                                         AttributeErrorCase{ENOENT, false, false, ERROR_FILE_NOT_FOUND},
                                         AttributeErrorCase{EIO, false, false, ERROR_IO_DEVICE},
                                         AttributeErrorCase{ERANGE, false, false, ERROR_GEN_FAILURE}));

TEST(MissingPathErrorTest, TellsMissingFileFromMissingFolder)
{
    testsupport::ScratchDir dir(testsupport::PlainTestParent());
    testsupport::WriteBytes(dir.path() / "file", "x");
    // The folder exists and just the last name is missing, so the file is what was not found. In
    // the next two paths the parent is at fault: "nodir" does not exist, and "file" exists but is
    // no folder, which counts as a missing path as well.
    EXPECT_EQ(MissingPathError((dir.path() / "nofile").string()), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(MissingPathError((dir.path() / "nodir/nofile").string()), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(MissingPathError((dir.path() / "file/nofile").string()), ERROR_PATH_NOT_FOUND);
}

TEST(LastErrorTest, IsKeptPerThread)
{
    SetLastError(ERROR_ACCESS_DENIED);
    // Starts at 1 so that the ERROR_SUCCESS expected below, which is 0, must have come from the
    // new thread's own GetLastError.
    DWORD seenByOther = 1;
    std::thread other([&] {
        seenByOther = GetLastError();
        SetLastError(ERROR_DISK_FULL);
    });
    // The join makes the other thread's write to seenByOther visible here and ends its
    // SetLastError before this thread looks at its own value. ERROR_ACCESS_DENIED must have
    // survived the other thread's ERROR_DISK_FULL.
    other.join();
    EXPECT_EQ(seenByOther, ERROR_SUCCESS);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

// A device is reached by its path alone, never opened: it cannot be opened
// for writing (/dev/full would fail every write with ENOSPC, a disk's node
// would take the bytes), and what is opened for reading gives no data.
// (WriteFile's disk-full path is met on a full tmpfs in the fault tests.)
TEST(LastErrorTest, ADeviceIsNeitherWrittenNorRead)
{
    // The open itself is refused, so the error is ERROR_CANT_ACCESS_FILE and not the disk-full
    // code that a write to this device would lead to.
    HandleGuard forWriting(Open(u"/dev/full", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE));
    EXPECT_FALSE(forWriting.valid());
    EXPECT_EQ(GetLastError(), ERROR_CANT_ACCESS_FILE);
    // Opening for reading succeeds, and the refusal comes later, from ReadFile.
    HandleGuard forReading(Open(u"/dev/zero", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE));
    ASSERT_TRUE(forReading.valid()) << GetLastError();
    char data[8] = {1};
    // A count of 99 cannot pass for the expected result: the failing ReadFile has to set it to 0
    // itself.
    DWORD read = 99;
    EXPECT_FALSE(ReadFile(forReading.get(), data, sizeof data, &read, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_CANT_ACCESS_FILE);
    EXPECT_EQ(read, 0u);
}

} // namespace
