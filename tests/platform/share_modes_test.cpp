/*
 * Checks when a second open of the same item is refused with ERROR_SHARING_VIOLATION. A matrix
 * combines pairs of opens with the kind of target and with who holds the first open, this process
 * or another. For each combination Prepare builds the target, the first open is held while the
 * second is tried, and the second is repeated once the first is gone. The single tests cover a
 * stream beside its file, truncation, kernel share mounts and a failed open in the holder.
 */
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "platform/hidden_streams_testseam.h"
#include "tests/platform/platform_test_support.h"
#include "tests/support/held_open.h"
#include "tests/support/test_volume.h"

namespace fs = std::filesystem;
using platformtest::HandleGuard;
using platformtest::Open;
using platformtest::U16;
using testsupport::HeldOpen;
using testsupport::ScratchDir;

namespace {

constexpr DWORD R = GENERIC_READ;
constexpr DWORD W = GENERIC_WRITE;
constexpr DWORD D = DELETE;
constexpr DWORD SR = FILE_SHARE_READ;
constexpr DWORD SW = FILE_SHARE_WRITE;
constexpr DWORD SD = FILE_SHARE_DELETE;

// Two opens conflict when either one's access is not covered by the other's sharing, so both
// directions count. An open with access 0 conflicts with nothing, whatever the two share.
struct ShareCase {
    DWORD firstAccess, firstShare;
    DWORD secondAccess, secondShare;
    bool conflict;
};

enum class Target { NtfsFile, NtfsStream, NtfsFolder, PlainFile };
enum class Holder { ThisProcess, OtherProcess };

void PrintTo(const ShareCase& c, std::ostream* out)
{
    *out << std::hex << "access " << c.firstAccess << " share " << c.firstShare << " then access " << c.secondAccess
         << " share " << c.secondShare;
}
void PrintTo(Target t, std::ostream* out)
{
    // Indexed by the enumerator's value, so the names must keep the order of Target, with one for
    // each enumerator.
    const char* names[] = {"ntfs file", "ntfs stream", "ntfs folder", "plain file"};
    *out << names[static_cast<int>(t)];
}
void PrintTo(Holder h, std::ostream* out) { *out << (h == Holder::ThisProcess ? "this process" : "other process"); }

// Owns the scratch folder along with the path inside it, so it must outlive the handles opened on
// that path. The flags belong to the path and go with every open of it.
struct Prepared {
    std::unique_ptr<ScratchDir> dir;
    std::u16string path;
    DWORD flags = 0;
};

Prepared Prepare(Target target)
{
    Prepared p;
    // Only the plain file goes on the plain file system; the other targets need the NTFS parent.
    p.dir = std::make_unique<ScratchDir>(target == Target::PlainFile ? testsupport::PlainTestParent()
                                                                     : testsupport::NtfsTestParent());
    const fs::path base = p.dir->path();
    switch (target) {
    case Target::NtfsFolder:
        fs::create_directory(base / "d");
        p.path = U16(base / "d");
        // CreateFileW opens a folder only with this flag.
        p.flags = FILE_FLAG_BACKUP_SEMANTICS;
        break;
    case Target::NtfsStream:
        testsupport::WriteBytes(base / "f", "main");
        testsupport::WriteBytes(base / "f:s", "stream");
        // The stream is written under the host's name "f:s" but opened with its type spelled out,
        // so these cases also go through the parsing of ":$DATA".
        p.path = U16(base / "f:s:$DATA");
        break;
    // Serves both NtfsFile and PlainFile, which differ only in the parent folder chosen above.
    default:
        testsupport::WriteBytes(base / "f", "main");
        p.path = U16(base / "f");
        break;
    }
    return p;
}

class ShareModeTest : public testing::TestWithParam<std::tuple<ShareCase, Target, Holder>> {};

TEST_P(ShareModeTest, SecondOpenMeetsTheFirstOnesSharing)
{
    const auto& [c, target, holder] = GetParam();
    // Asked only for targets that live on NTFS, so the plain-file cases do not depend on such a
    // volume.
    if (target != Target::PlainFile)
        REQUIRE_NTFS();
    // Declared before the handles, so it is destroyed after them and the folder outlasts every
    // open in it.
    const Prepared p = Prepare(target);

    // Only one of the two is filled. They are pointers so that the first open can be ended in the
    // middle of the test.
    std::unique_ptr<HandleGuard> first;
    std::unique_ptr<HeldOpen> held;
    if (holder == Holder::ThisProcess) {
        first = std::make_unique<HandleGuard>(Open(p.path, c.firstAccess, c.firstShare, OPEN_EXISTING, p.flags));
        ASSERT_TRUE(first->valid()) << GetLastError();
    } else {
        held = std::make_unique<HeldOpen>(p.path, c.firstAccess, c.firstShare, p.flags);
        ASSERT_EQ(held->error(), ERROR_SUCCESS);
    }
    {
        // The inner block closes this handle before the last open. Left open it could refuse that
        // one itself: two opens with W that share only SR conflict with each other.
        HandleGuard second(Open(p.path, c.secondAccess, c.secondShare, OPEN_EXISTING, p.flags));
        EXPECT_EQ(!second.valid(), c.conflict);
        if (c.conflict) {
            EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
        }
    }
    // Once the first open is gone nothing stands in the way.
    first.reset();
    // The holder that was not used is null, and resetting it does nothing.
    held.reset();
    HandleGuard again(Open(p.path, c.secondAccess, c.secondShare, OPEN_EXISTING, p.flags));
    EXPECT_TRUE(again.valid()) << GetLastError();
}

// Twelve pairs on four targets with two holders make 96 tests. In {W, SR | SW, R, SR} the first
// open allows the second's read, but the second does not share the write access already held, so
// they conflict. In {R, SR | SW, W, SR} each side covers the other's access and both succeed.
INSTANTIATE_TEST_SUITE_P(
    Matrix, ShareModeTest,
    testing::Combine(testing::Values(ShareCase{R, SR, R, SR, false},
                                     ShareCase{R, SR, W, SR | SW, true},
                                     ShareCase{R, SR | SW, W, SR, false},
                                     ShareCase{W, 0, R, SR | SW | SD, true},
                                     ShareCase{R, 0, R, SR | SW | SD, true},
                                     ShareCase{R, SR | SW, R, 0, true},
                                     ShareCase{W, SR | SW, R, SR, true},
                                     ShareCase{R | W, SR | SW, R | W, SR | SW, false},
                                     ShareCase{D, SR | SW | SD, R, SR | SW, true},
                                     ShareCase{R, SR | SW, D, SR | SW | SD, true},
                                     ShareCase{0, 0, R, 0, false},
                                     ShareCase{R, 0, 0, 0, false}),
                     testing::Values(Target::NtfsFile, Target::NtfsStream, Target::NtfsFolder, Target::PlainFile),
                     testing::Values(Holder::ThisProcess, Holder::OtherProcess)));

TEST(ShareModeTest, StreamAndItsFileAreSharedApart)
{
    REQUIRE_NTFS();
    ScratchDir dir(testsupport::NtfsTestParent());
    testsupport::WriteBytes(dir.path() / "f", "main");
    testsupport::WriteBytes(dir.path() / "f:s", "stream");
    // The file is held for reading and writing with no sharing, yet its stream opens the same way:
    // sharing is kept for each stream, not for the file as a whole.
    HeldOpen file(dir.u16("f"), R | W, 0);
    ASSERT_EQ(file.error(), ERROR_SUCCESS);
    HandleGuard stream(Open(dir.u16("f:s"), R | W, 0));
    EXPECT_TRUE(stream.valid()) << GetLastError();
}

TEST(ShareModeTest, RefusedOpenDoesNotTruncate)
{
    ScratchDir dir(testsupport::PlainTestParent());
    testsupport::WriteBytes(dir.path() / "f", "keep me");
    HandleGuard first(Open(dir.u16("f"), R, 0));
    ASSERT_TRUE(first.valid());
    // CREATE_ALWAYS empties an existing file, so the sharing check has to come before the
    // truncation or a refused open would still destroy the content.
    EXPECT_EQ(Open(dir.u16("f"), W, SR | SW, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(testsupport::ReadBytes(dir.path() / "f"), "keep me");
}

// On a share mounted by the kernel's SMB client the marks would be byte
// locks on the server, which keeps its own share modes: none are made, and
// the copier's open (write, no sharing, CREATE_ALWAYS) beside a reader
// that shares nothing succeeds. The same opens on the same file conflict
// again once the file system is the local one.
TEST(ShareModeTest, NoMarksOnASharesKernelMount)
{
    // Puts the reported type back even when an ASSERT returns early. Being declared first it is
    // destroyed last, after the handles are closed.
    struct Restore {
        ~Restore() { platform::testseam::ReportFileSystemType(0); }
    } restore;
    ScratchDir dir(testsupport::PlainTestParent());
    testsupport::WriteBytes(dir.path() / "f", "old");
    for (const long smbClient : {0xFF534D42L, 0xFE534D42L}) {
        platform::testseam::ReportFileSystemType(smbClient);
        HandleGuard reader(Open(dir.u16("f"), R, 0));
        ASSERT_TRUE(reader.valid()) << std::hex << smbClient;
        HandleGuard writer(Open(dir.u16("f"), W, 0, CREATE_ALWAYS));
        EXPECT_TRUE(writer.valid()) << std::hex << smbClient << " error " << GetLastError();
        // Asks for all three kinds of access beside two handles that share nothing, which would be
        // a conflict on a local file.
        HandleGuard other(Open(dir.u16("f"), R | W | D, 0));
        EXPECT_TRUE(other.valid()) << std::hex << smbClient << " error " << GetLastError();
    }
    platform::testseam::ReportFileSystemType(0xEF53); // ext4
    // Opened after the type was switched, so this open already counts as local; the handles from
    // the loop were closed at the end of each pass.
    HandleGuard reader(Open(dir.u16("f"), R, 0));
    ASSERT_TRUE(reader.valid());
    EXPECT_EQ(Open(dir.u16("f"), W, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
}

TEST(ShareModeTest, HelperReportsItsOwnFailure)
{
    ScratchDir dir(testsupport::PlainTestParent());
    // A failed open in the holder comes back as its error code. The matrix relies on this to tell
    // a holder that never opened the file from a missing conflict.
    HeldOpen missing(dir.u16("nofile"), R, SR);
    EXPECT_EQ(missing.error(), ERROR_FILE_NOT_FOUND);
}

} // namespace
