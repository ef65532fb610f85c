// Special files on the volume (FIFOs, sockets, character and block
// devices): each lists its main stream with the size the volume stores for
// it and its named streams, under both strategies, and nothing of it is
// opened for reading: a FIFO without a writer would hold the window for
// good, and a device node reaches a device of this machine.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <filesystem>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>


#include "app/adsf.h"
#include "platform/win32.h"
#include "tests/faults/fault_support.h"
#include "platform/forms/test_driver.h"
#include "tests/support/forms_support.h"
#include "tests/support/stream_binding.h"
#include "tests/support/test_volume.h"

namespace fs = std::filesystem;

namespace {

enum class Special { Fifo, Socket, CharDevice, BlockDevice };

const char* NameOf(Special kind)
{
    const char* names[] = {"Fifo", "Socket", "CharDevice", "BlockDevice"};
    return names[static_cast<int>(kind)];
}

// A device number no driver answers to (the range kept for local use): an
// open of the node fails, so a listing that opened it would fail too.
const dev_t UnansweredDevice = makedev(240, 0);

// Makes the special file; an empty result, or why it cannot be made here.
std::string Make(Special kind, const fs::path& path)
{
    int rc = 0;
    switch (kind) {
    case Special::Fifo: rc = ::mkfifo(path.c_str(), 0666); break;
    case Special::CharDevice: rc = ::mknod(path.c_str(), S_IFCHR | 0666, UnansweredDevice); break;
    case Special::BlockDevice: rc = ::mknod(path.c_str(), S_IFBLK | 0666, UnansweredDevice); break;
    case Special::Socket: {
        // Bound through its folder's descriptor, as the path may be longer
        // than a socket address holds.
        const int folder = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const int sock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string name = "/proc/self/fd/" + std::to_string(folder) + "/" + path.filename().string();
        name.copy(address.sun_path, sizeof address.sun_path - 1);
        rc = ::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address);
        const int err = errno;
        ::close(sock);
        ::close(folder);
        errno = err;
        break;
    }
    }
    if (rc == 0)
        return {};
    return std::string("cannot make ") + NameOf(kind) + ": " + std::strerror(errno);
}

// Watches a FIFO while it lives: should anyone open it for reading, an
// open for writing succeeds, which is noted (and frees a reader that waits).
class ReaderWatch {
public:
    explicit ReaderWatch(const fs::path& fifo)
        : thread_([this, fifo] {
              while (!stop_) {
                  const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                  if (fd >= 0) {
                      opened_ = true;
                      ::close(fd);
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          })
    {
    }
    ~ReaderWatch()
    {
        stop_ = true;
        thread_.join();
    }
    bool readerSeen() const { return opened_; }

private:
    std::atomic<bool> stop_{false};
    std::atomic<bool> opened_{false};
    std::thread thread_;
};

struct Case {
    Special kind;
    bool backupWalk;
};

void PrintTo(Special kind, std::ostream* out) { *out << NameOf(kind); }

void PrintTo(const Case& c, std::ostream* out) { *out << NameOf(c.kind) << (c.backupWalk ? "/backup" : "/find"); }

// A special file "special" on the volume with the named stream "s".
class SpecialFileFixture {
protected:
    void MakeItem(Special kind)
    {
        REQUIRE_NTFS();
        const std::string failure = Make(kind, item_);
        if (!failure.empty())
            GTEST_SKIP() << failure;
        testsupport::WriteBytes(item_.string() + ":s", "abc");
        struct stat st {};
        ASSERT_EQ(::lstat(item_.c_str(), &st), 0);
        storedSize_ = st.st_size;
        if (kind == Special::Fifo)
            watch_ = std::make_unique<ReaderWatch>(item_);
    }

    bool OpenedForReading() const { return watch_ && watch_->readerSeen(); }

    testsupport::StreamFunctionsBound bound_;
    testsupport::ScratchDir dir_{testsupport::NtfsTestParent()};
    fs::path item_ = dir_.path() / "special";
    std::int64_t storedSize_ = -1;
    std::unique_ptr<ReaderWatch> watch_;
};

class SpecialFileTest : public SpecialFileFixture, public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override { MakeItem(GetParam().kind); }
};

class SpecialFileOpenTest : public SpecialFileFixture, public ::testing::TestWithParam<Special> {
protected:
    void SetUp() override { MakeItem(GetParam()); }
};

TEST_P(SpecialFileTest, ListsItsStoredSizeAndItsNamedStreamsWithoutOpeningIt)
{
    const auto listing = faults::ListAll(dir_.u16("special"), GetParam().backupWalk);
    EXPECT_EQ(listing.streams, (std::vector<faults::Listed>{{u"::$DATA", storedSize_}, {u":s:$DATA", 3}}));
    EXPECT_EQ(listing.lastError, ERROR_HANDLE_EOF);
    EXPECT_FALSE(OpenedForReading());
}

TEST_P(SpecialFileTest, ADropListsItAndTheWindowGoesOn)
{
    app::TADSForm form;
    testsupport::Get<forms::TCheckBox>(form, u"UseAPICBox").SetChecked(!GetParam().backupWalk);
    ASSERT_TRUE(forms::testdriver::Drop(form, {dir_.u16("special")}));
    EXPECT_EQ(forms::testdriver::Caption(testsupport::Get<forms::TLabel>(form, u"TrgLB")), dir_.u16("special"));
    ASSERT_EQ(testsupport::Get<forms::TListBox>(form, u"ADSLBox").Count(), 2);
    EXPECT_EQ(forms::testdriver::Rows(testsupport::Get<forms::TListBox>(form, u"ADSLBox")).at(0),
              u"name=<::$DATA>, size=" + platform::FromUtf8(std::to_string(storedSize_)));
    EXPECT_EQ(forms::testdriver::Rows(testsupport::Get<forms::TListBox>(form, u"ADSLBox")).at(1), u"name=<:s:$DATA>, size=3");
    EXPECT_EQ(forms::testdriver::StatusText(testsupport::Get<forms::TStatusBar>(form, u"StsBar")), u"ok!");
    EXPECT_FALSE(OpenedForReading());
    // The next drop is listed as usual.
    testsupport::WriteBytes(dir_.path() / "f.txt", "12");
    ASSERT_TRUE(forms::testdriver::Drop(form, {dir_.u16("f.txt")}));
    EXPECT_EQ(form.StreamNames(), std::vector<std::u16string>{u"::$DATA"});
}

// Opened as a file, it gives a handle at once; its data cannot be read
// through it, nor can it be written.
TEST_P(SpecialFileOpenTest, OpensWithoutWaitingButItsDataCannotBeReadOrWritten)
{
    const std::u16string path = dir_.u16("special");
    const HANDLE file = CreateFileW(platform::Wide(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
    char buffer[32];
    DWORD read = 1;
    EXPECT_FALSE(ReadFile(file, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_CANT_ACCESS_FILE);
    EXPECT_EQ(read, 0u);
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_EQ(CreateFileW(platform::Wide(path), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_CANT_ACCESS_FILE);
    EXPECT_FALSE(OpenedForReading());
    // Its named stream is an ordinary stream.
    EXPECT_EQ(testsupport::ReadBytes(item_.string() + ":s"), "abc");
}

// Read access with a disposition that would make the file anew: never
// replaced, never truncated.
TEST_P(SpecialFileOpenTest, DispositionsThatWouldReplaceItFail)
{
    const struct {
        DWORD disposition;
        DWORD error;
    } cases[] = {{CREATE_ALWAYS, ERROR_CANT_ACCESS_FILE}, {CREATE_NEW, ERROR_FILE_EXISTS}};
    const std::u16string path = dir_.u16("special");
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_EQ(CreateFileW(platform::Wide(path), GENERIC_READ, FILE_SHARE_READ, nullptr, c.disposition, 0, nullptr),
                  INVALID_HANDLE_VALUE)
            << c.disposition;
        EXPECT_EQ(GetLastError(), c.error) << c.disposition;
    }
    struct stat st {};
    ASSERT_EQ(::lstat(item_.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, storedSize_);
    EXPECT_FALSE(OpenedForReading());
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpecialFileOpenTest,
                         ::testing::Values(Special::Fifo, Special::Socket, Special::CharDevice, Special::BlockDevice),
                         [](const auto& testInfo) { return std::string(NameOf(testInfo.param)); });

std::vector<Case> AllCases()
{
    std::vector<Case> cases;
    for (Special kind : {Special::Fifo, Special::Socket, Special::CharDevice, Special::BlockDevice})
        for (bool backupWalk : {false, true})
            cases.push_back({kind, backupWalk});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpecialFileTest, ::testing::ValuesIn(AllCases()), [](const auto& testInfo) {
    return std::string(NameOf(testInfo.param.kind)) + (testInfo.param.backupWalk ? "_BackupWalk" : "_FindStreamFunctions");
});

} // namespace
