// For the test driver only: the watch over the modal windows that both
// backends share. A modal window waits for an answer; when, for the whole
// wait limit, no wait of the test is left that would answer it and the
// test uses the driver no more, nothing ever will: the driver reports that
// as a failure naming the window and what the test last waited for, and
// the backend closes the window, so the test ends instead of hanging.
#pragma once

#include <functional>
#include <string>

namespace forms::testdriver::guard {

// The test used the driver just now (input, a read, a wait's round).
void NoteActivity();

// A wait of the test for `what` ended after `timeoutMs` without it.
void NoteGaveUp(const std::string& what, int timeoutMs);

// One look at the innermost modal window: `window` identifies it (null for
// none), `answered` says whether a wait of the test would act on it, and
// `label` names it. True when it has been left waiting too long: the
// failure is reported, and the caller closes the window.
bool LeftWaiting(const void* window, bool answered, const std::function<std::string()>& label);

// Reports a failure through the hook the tests set (OnWaitFailure).
void ReportFailure(const std::string& text);

} // namespace forms::testdriver::guard
