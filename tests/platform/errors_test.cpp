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

struct ErrnoCase {
    int err;
    DWORD code;
};

void PrintTo(const ErrnoCase& c, std::ostream* out) { *out << "errno " << c.err; }

class ErrnoMappingTest : public testing::TestWithParam<ErrnoCase> {};

TEST_P(ErrnoMappingTest, GivesTheCodeWindowsGivesForTheCondition)
{
    EXPECT_EQ(Win32ErrorFromErrno(GetParam().err), GetParam().code) << "errno " << GetParam().err;
}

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
                                         ErrnoCase{EOPNOTSUPP, ERROR_NOT_SUPPORTED},
                                         ErrnoCase{EXDEV, ERROR_GEN_FAILURE}));

TEST(MissingPathErrorTest, TellsMissingFileFromMissingFolder)
{
    testsupport::ScratchDir dir(testsupport::PlainTestParent());
    testsupport::WriteBytes(dir.path() / "file", "x");
    EXPECT_EQ(MissingPathError((dir.path() / "nofile").string()), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(MissingPathError((dir.path() / "nodir/nofile").string()), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(MissingPathError((dir.path() / "file/nofile").string()), ERROR_PATH_NOT_FOUND);
}

TEST(LastErrorTest, IsKeptPerThread)
{
    SetLastError(ERROR_ACCESS_DENIED);
    DWORD seenByOther = 1;
    std::thread other([&] {
        seenByOther = GetLastError();
        SetLastError(ERROR_DISK_FULL);
    });
    other.join();
    EXPECT_EQ(seenByOther, ERROR_SUCCESS);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

// /dev/full fails every write with ENOSPC: the disk-full path of WriteFile.
TEST(LastErrorTest, FullDeviceWriteIsDiskFull)
{
    HandleGuard full(Open(u"/dev/full", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE));
    ASSERT_TRUE(full.valid()) << GetLastError();
    const char data[] = "payload";
    DWORD written = 99;
    EXPECT_FALSE(WriteFile(full.get(), data, sizeof data, &written, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    EXPECT_EQ(written, 0u);
}

} // namespace
