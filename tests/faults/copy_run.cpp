/*
 * Drives the progress dialog through one copy from inside its own loop and records how it ended. A
 * probe handed to the dialog looks at the button's caption, the watched message box text and the
 * clock, and closes the dialog once one of them settles the outcome. The text lives in one string
 * shared by the whole process, so a run drains it before the dialog is shown and again after it
 * closes; runs must not overlap.
 */
#include "tests/faults/copy_run.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <utility>

#include <unistd.h>

#include <climits>

#include <gtest/gtest.h>

#include "platform/forms/test_driver.h"
#include "tests/support/forms_support.h"
#include "tests/support/probed_progress.h"

namespace faults {

namespace {

namespace td = forms::testdriver;

constexpr auto GiveUp = std::chrono::seconds(60);

std::u16string lastReport;
// The test the report watch was set for: waits end with their test.
const ::testing::TestInfo* watching = nullptr;

// Arms the message box watch once per test: the exchange stores the running test and differs only
// on the first call within it. Outside a test the pointer is null, which equals the initial value,
// so nothing is armed.
void WatchReports()
{
    const ::testing::TestInfo* running = ::testing::UnitTest::GetInstance()->current_test_info();
    if (std::exchange(watching, running) != running)
        td::WhenMessageBox(&lastReport, INT_MAX);
}

std::u16string Caption(const forms::TForm& form)
{
    return td::Caption(testsupport::Get<forms::TButton>(form, u"CancelBtn"));
}

int Bar(const forms::TForm& form) { return td::Position(testsupport::Get<forms::TProgressBar>(form, u"ProgBar")); }

} // namespace

// With `shownForm`, the dialog is given to the caller's `ready`.
CopyRun RunCopyWhen(const std::u16string& source, const std::u16string& destination, std::int64_t size,
                    std::function<bool()> ready, std::function<void()> duringCopy, const forms::TForm** shownForm);

std::string PeekReport()
{
    WatchReports();
    return platform::ToUtf8(lastReport);
}

std::string TakeReport()
{
    const std::string report = PeekReport();
    if (!report.empty()) {
        lastReport.clear();
        // Forgetting the test makes the next call see a change, so the watch is armed afresh for
        // another report in the same test.
        watching = nullptr;
        WatchReports();
    }
    return report;
}

// The dialog is watched between the copy's steps and while it waits: a
// finished copy is acknowledged, a dialog left open after a report is
// closed by its close box.
CopyRun RunCopy(const std::u16string& source, const std::u16string& destination, std::int64_t size,
                std::function<void()> duringCopy, int atPercent)
{
    // Filled in by RunCopyWhen before the dialog is shown. The lambda captures the pointer by
    // reference, so it sees the form from then on, and the null check covers any earlier call.
    const forms::TForm* shownForm = nullptr;
    return RunCopyWhen(
        source, destination, size, [&] { return shownForm && Bar(*shownForm) >= atPercent; },
        std::move(duringCopy), &shownForm);
}

CopyRun RunCopyWhen(const std::u16string& source, const std::u16string& destination, std::int64_t size,
                    std::function<bool()> ready, std::function<void()> duringCopy)
{
    return RunCopyWhen(source, destination, size, std::move(ready), std::move(duringCopy), nullptr);
}

CopyRun RunCopyWhen(const std::u16string& source, const std::u16string& destination, std::int64_t size,
                    std::function<bool()> ready, std::function<void()> duringCopy, const forms::TForm** shownForm)
{
    CopyRun run;
    TakeReport();
    const auto start = std::chrono::steady_clock::now();
    // Caption and bar are read before the action, because the action closes the dialog.
    const auto close = [&run](testsupport::ProbedProgForm& form, const auto& action) {
        run.buttonAtClose = platform::ToUtf8(Caption(form));
        run.barAtClose = Bar(form);
        action(form);
        return false;
    };
    testsupport::ProbedProgForm form([&](testsupport::ProbedProgForm& shown) {
        // `duringCopy` is emptied before it is called, so it runs once even if it re-enters this
        // probe.
        if (duringCopy && ready())
            std::exchange(duringCopy, {})();
        if (Caption(shown) == u"&Ok")
            return close(shown, [](forms::TForm& f) { td::Click(testsupport::Get<forms::TButton>(f, u"CancelBtn")); });
        if (!PeekReport().empty())
            return close(shown, [](forms::TForm& f) { td::CloseBox(f); });
        if (std::chrono::steady_clock::now() - start > GiveUp) {
            run.timedOut = true;
            return close(shown, [](forms::TForm& f) { td::CloseBox(f); });
        }
        return true;
    });
    if (shownForm)
        *shownForm = &form;
    form.Setup(source, destination, size);
    run.modalResult = form.ShowModal();
    run.report = TakeReport();
    return run;
}

void WarmUpWindows()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("velmora-warm-up-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The temporary stream is closed at the end of this statement, so the 7 bytes of "warm up" are
    // in the file before the copy of size 7 starts.
    std::ofstream(dir / "source") << "warm up";
    RunCopy(platform::FromUtf8((dir / "source").string()), platform::FromUtf8((dir / "copy").string()), 7);
    fs::remove_all(dir);
}

} // namespace faults
