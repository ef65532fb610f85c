// The server of a share stops answering while a save into the share runs:
// every smbd process is stopped. The kernel's client takes the writes into
// its cache and then waits in the flush for a server that does not answer;
// the window stays live, says that the destination does not answer, and
// Cancel ends the save at once. The server then goes on, and the call that
// waited closes its file.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/forms/test_driver.h"
#include "tests/faults/fault_support.h"
#include "tests/faults/process_usage.h"
#include "tests/kernel/kernel_mounts.h"
#include "tests/support/forms_support.h"
#include "tests/support/probed_progress.h"
#include "tests/support/test_volume.h"

namespace fs = std::filesystem;
namespace td = forms::testdriver;

namespace {

using Clock = std::chrono::steady_clock;

// The parent of process `pid`, from /proc; 0 when it is gone.
pid_t ParentOf(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    if (close == std::string::npos)
        return 0;
    char state = 0;
    pid_t parent = 0;
    std::istringstream(line.substr(close + 1)) >> state >> parent;
    return parent;
}

// The server's main process and every process it started.
std::set<pid_t> ServerProcesses(pid_t main)
{
    std::set<pid_t> found{main};
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& entry : fs::directory_iterator("/proc")) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            const pid_t pid = std::stoi(name);
            if (!found.count(pid) && found.count(ParentOf(pid)))
                grew = found.insert(pid).second;
        }
    }
    return found;
}

// Stops the server's processes; lets them go on again when it goes.
class StoppedServer {
public:
    explicit StoppedServer(pid_t main) : processes_(ServerProcesses(main))
    {
        for (const pid_t pid : processes_)
            ::kill(pid, SIGSTOP);
    }
    ~StoppedServer()
    {
        for (const pid_t pid : processes_)
            ::kill(pid, SIGCONT);
    }

private:
    std::set<pid_t> processes_;
};

pid_t ServerPid()
{
    const char* dir = std::getenv("VELMORA_SAMBA_DIR");
    std::ifstream in(fs::path(dir ? dir : "") / "smbd.pid");
    pid_t pid = 0;
    in >> pid;
    return pid;
}

TEST(SmbStoppedServer, TheWindowWaitsLiveAndCancelEndsTheSaveAtOnce)
{
    REQUIRE_KERNEL_MOUNT(kerneltest::SmbDefault);
    const pid_t server = ServerPid();
    if (server <= 0 || ::kill(server, 0) != 0)
        GTEST_SKIP() << "stopping the suite's smbd needs its process id and the right to signal it (root)";
    testsupport::ScratchDir local(testsupport::PlainTestParent());
    testsupport::ScratchDir folder(kerneltest::MountRoot(kerneltest::SmbDefault));
    const std::string bytes = faults::Pattern(4 << 20);
    testsupport::WriteBytes(local.path("local.bin"), bytes);
    const fs::path saved = folder.path("saved.bin");
    const std::size_t descriptors = faults::OpenDescriptors();

    std::unique_ptr<StoppedServer> stopped;
    bool waitingShown = false;
    int passesWhileStopped = 0;
    const auto start = Clock::now();
    Clock::time_point cancelledAt;
    testsupport::ProbedProgForm form([&](testsupport::ProbedProgForm& shown) {
        if (!stopped) {
            if (td::Position(testsupport::Get<forms::TProgressBar>(shown, u"ProgBar")) > 0)
                stopped = std::make_unique<StoppedServer>(server);
            return true;
        }
        ++passesWhileStopped;
        waitingShown = td::Caption(shown) == u"Waiting for the destination to answer\u2026";
        if (!waitingShown && Clock::now() - start < std::chrono::seconds(120))
            return true;
        cancelledAt = Clock::now();
        td::Click(testsupport::Get<forms::TButton>(shown, u"CancelBtn"));
        return false;
    });
    form.Setup(testsupport::U16(local.path("local.bin")), testsupport::U16(saved),
               static_cast<std::int64_t>(bytes.size()));

    const int result = form.ShowModal();
    const auto closing = Clock::now() - cancelledAt;
    stopped.reset();

    EXPECT_EQ(result, forms::mrCancel);
    EXPECT_TRUE(waitingShown) << "the window did not say that the destination does not answer";
    EXPECT_GT(passesWhileStopped, 50) << "the window's loop ran while the server was stopped";
    EXPECT_LT(closing, std::chrono::milliseconds(1000));
    EXPECT_TRUE(td::WaitUntil([&] { return faults::OpenDescriptors() == descriptors; }, 120000))
        << "the call that waited closes its file once the server answers";
}

} // namespace
