// The program's start-up: the units start in dependency order, the main
// window runs until it closes, and the units finish in reverse order.
#pragma once

#include <functional>

namespace forms {
class TApplication;
}

namespace app {

// Runs Velmora. Of the command line only the program's name is kept: no
// argument reaches the window toolkit. `whenShown`, if given, runs once the
// main window is up and the message loop has started (used to time the
// start-up).
int RunVelmora(int argc, char** argv, const std::function<void(forms::TApplication&)>& whenShown = {});

} // namespace app
