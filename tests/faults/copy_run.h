// Runs the progress dialog on one copy as the user would: a report that
// pops up is read and closed, a dialog left open after a failure is closed
// by its close box, and a finished copy ("&Ok") is acknowledged. Returns
// what the user saw.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "dialogs/saveprogf.h"

namespace faults {

struct CopyRun {
    int modalResult = -1;
    std::string report;         // the message box's text in UTF-8; empty when none came
    std::string buttonAtClose;  // the button's caption when the dialog closed
    int barAtClose = -1;
    bool timedOut = false;  // the dialog did not come to an end in time
};

// `duringCopy` runs once, when the bar first shows `atPercent` or more.
CopyRun RunCopy(const std::u16string& source, const std::u16string& destination, std::int64_t size,
                std::function<void()> duringCopy = {}, int atPercent = 10);
// `duringCopy` runs once, the first time `ready` is true as the dialog's
// loop runs.
CopyRun RunCopyWhen(const std::u16string& source, const std::u16string& destination, std::int64_t size,
                    std::function<bool()> ready, std::function<void()> duringCopy);

// The report of an escaped exception, read from its message box and closed:
// one watch for the whole process, armed by the first call. Empty when no
// report came since the last Take.
std::string PeekReport();
std::string TakeReport();

// Runs one small copy that works, once per process, so that what the
// window toolkit opens for good on its first window (fonts, settings) is
// open before a test counts descriptors.
void WarmUpWindows();

} // namespace faults
