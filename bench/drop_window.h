// The main window as a user meets it, for timing drops on it: the
// application object on Qt's offscreen platform and the main window shown,
// files dropped on it as the file manager drops them. Everything that
// touches the window is here, so that the benchmark itself knows none of
// its controls.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace dropbench {

class MainWindowUnderTest {
public:
    // Makes the application object (offscreen platform) and shows the main
    // window. The find-stream functions must be bound already, as the
    // program binds them before its window exists.
    MainWindowUnderTest(int& argc, char** argv);
    ~MainWindowUnderTest();
    MainWindowUnderTest(const MainWindowUnderTest&) = delete;
    MainWindowUnderTest& operator=(const MainWindowUnderTest&) = delete;

    // Checks or clears "Use FindXXXStreamW API" as a user does before a drop.
    void UseFindStreamFunctions(bool use);
    // Drops `path` on the window; returns once the window's drop handler
    // has returned. False when the window did not take the drop.
    bool Drop(const std::u16string& path);
    // Handles what the window has queued (layout, painting) before the next
    // drop, as a user's message loop would between two drops.
    void LetEventsThrough();

    std::size_t RowCount() const;
    std::u16string StatusText() const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace dropbench
