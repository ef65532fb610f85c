/*
 * Decides when a modal window has been left without an answer, from one shared state that every
 * function here reaches through State(). Repeated calls of LeftWaiting drive it: a new window, no
 * window or a wait that would answer restarts the count, and otherwise the quiet time is measured
 * from that restart or the last NoteActivity, whichever is later. When it reaches WaitLimitMs, the
 * failure goes out through ReportFailure together with the waits NoteGaveUp has kept.
 */
#include "platform/forms/test_wait.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <utility>

#include "platform/forms/test_driver.h"

namespace forms::testdriver {

namespace {

using Clock = std::chrono::steady_clock;

struct TGuardState {
    std::function<void(const std::string&)> Report;
    Clock::time_point LastActivity = Clock::now();
    const void* Window = nullptr;
    Clock::time_point UnansweredSince;
    std::deque<std::string> GaveUp;  // the latest few, oldest first
};

TGuardState& State()
{
    static TGuardState state;
    return state;
}

std::string Seconds(Clock::duration span)
{
    // Tenths are cut, not rounded: 1,250 ms gives 12 tenths, shown as "1.2 s".
    const auto tenths = std::chrono::duration_cast<std::chrono::milliseconds>(span).count() / 100;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s";
}

std::string GaveUpText()
{
    if (State().GaveUp.empty())
        return "no wait of the test was left for it";
    std::string text = "the waits that gave up before it: ";
    for (std::size_t i = 0; i < State().GaveUp.size(); ++i)
        text += (i ? "; " : "") + State().GaveUp[i];
    return text;
}

} // namespace

void OnWaitFailure(std::function<void(const std::string&)> report) { State().Report = std::move(report); }

namespace guard {

void NoteActivity() { State().LastActivity = Clock::now(); }

void NoteGaveUp(const std::string& what, int timeoutMs)
{
    auto& gaveUp = State().GaveUp;
    gaveUp.push_back(what + " (" + Seconds(std::chrono::milliseconds(timeoutMs)) + ")");
    constexpr std::size_t Kept = 4;
    if (gaveUp.size() > Kept)
        gaveUp.pop_front();
}

bool LeftWaiting(const void* window, bool answered, const std::function<std::string()>& label)
{
    TGuardState& state = State();
    const Clock::time_point now = Clock::now();
    // The first look at a window only starts its count, so it never reports.
    if (window != state.Window || !window || answered) {
        state.Window = window;
        state.UnansweredSince = now;
        return false;
    }
    // Unanswered since second 2 and driver last used at second 5: the limit of 10 s runs out at
    // second 15.
    const Clock::time_point quietSince = std::max(state.UnansweredSince, state.LastActivity);
    if (now - quietSince < std::chrono::milliseconds(WaitLimitMs))
        return false;
    ReportFailure(label() + " waited " + Seconds(now - quietSince) +
                  " for an answer the test no longer gives (" + GaveUpText() + "); the driver closed it");
    // If the window is still up after this, it gets another full limit before the next report.
    state.UnansweredSince = now;
    state.GaveUp.clear();
    return true;
}

void ReportFailure(const std::string& text)
{
    if (State().Report)
        State().Report(text);
    else
        std::fprintf(stderr, "test driver: %s\n", text.c_str());
}

} // namespace guard

} // namespace forms::testdriver
