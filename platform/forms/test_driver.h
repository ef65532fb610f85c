// For tests only: a user's input to the real windows and what they show,
// read back from the backend's controls (not from the descriptions). One
// implementation per backend, so the window tests run unchanged on both.
// The program never calls this.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/forms/form.h"

namespace forms::testdriver {

// ---- Input, as a user gives it -----------------------------------------

// A mouse click on a button or a check box.
void Click(TControl& control);
// A double-click on a row of a list box (the row becomes selected first).
void DoubleClickRow(TListBox& list, int row);
// A character typed into an edit that has the focus (it is given it).
void Type(TEdit& edit, char16_t character);
enum class TKey { Tab, Escape, Enter, Backspace, Space, Up, Down };
// A key pressed and released in a form, to the control that has the focus.
void Press(TForm& form, TKey key);
// The shell's drop of `paths` on the form, as the file manager makes it;
// true when the form took it (it called DragAcceptFiles).
bool Drop(TForm& form, const std::vector<std::u16string>& paths);
#if !defined(_WIN32)
// A Linux desktop's drop of `uriList`, the bytes of its text/uri-list as
// given (a GTK file manager ends each URI with CRLF); true when the form
// took it.
bool DropUriList(TForm& form, const std::string& uriList);
#endif
// A click on the form's close box.
void CloseBox(TForm& form);
// The form made the active window again, as by a click on its title bar.
void Activate(TForm& form);

// ---- What the real windows show -----------------------------------------

TBounds Geometry(const TControl& control);   // in the form's client pixels
int ClientWidth(const TForm& form);
int ClientHeight(const TForm& form);
std::u16string Caption(const TForm& form);    // the title bar's text
std::u16string Caption(const TControl& control);  // with its "&"
// The width in pixels the control needs to show its caption whole.
int CaptionExtent(const TControl& control);
bool IsEnabled(const TControl& control);
bool IsChecked(const TCheckBox& box);
bool IsVisible(const TForm& form);
std::vector<std::u16string> Rows(const TListBox& list);
int ItemHeight(const TListBox& list);
std::u16string StatusText(const TStatusBar& bar);
int Position(const TProgressBar& bar);
int Maximum(const TProgressBar& bar);

// The form's client area as drawn now, in the display's own pixels: one
// 0xRRGGBB value a pixel, row by row from the top.
struct TPicture {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;
    std::uint32_t At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
};
TPicture Picture(const TForm& form);

struct TFontInfo {
    std::u16string Name;
    int Height = 0;  // negative: character height in pixels
};
TFontInfo Font(const TForm& form);

// The controls' names in the order Tab visits them from the first.
std::vector<std::u16string> TabSequence(TForm& form);
// The name of the control that has the focus; empty for none.
std::u16string Focused(const TForm& form);

struct TFrameInfo {
    bool Resizable = false;
    bool MinimizeBox = false;
    bool MaximizeBox = false;
    bool CloseBox = false;
    // The system menu's items without their "&" and shortcut, separators
    // left out (for example "Move", "Close").
    std::vector<std::u16string> SystemMenu;
};
TFrameInfo Frame(const TForm& form);
// The form's client area on the screen, and the screen's available area:
// for checking that a form is centred on the screen or on its owner.
TBounds ScreenGeometry(const TForm& form);
TBounds ScreenArea();

// ---- What screen readers read -------------------------------------------

// The controls' names in the order of their windows (the system names a
// control that has no text of its own by the label just before it); on Qt,
// the widgets' stacking order, from the top.
std::vector<std::u16string> WindowOrder(const TForm& form);
// The name the platform's accessibility interface gives the control: Qt's
// accessible interface (what AT-SPI passes on), oleacc's standard object
// for the window on Windows (CreateStdAccessibleObject).
std::u16string AccessibleName(const TControl& control);

// ---- Time and modal windows -----------------------------------------------

// The longest the driver waits for anything: the default of every wait
// below, and how long a modal window may be left with no wait of the test
// to answer it and no use of the driver: then the driver reports a failure
// naming the window and what the test waited for, and closes the window, so
// that a test whose answer never comes fails within seconds instead of
// hanging in the window's loop.
constexpr int WaitLimitMs = 10000;

// Where the driver reports such failures: standard error unless set; the
// window tests make each a failure of the running test.
void OnWaitFailure(std::function<void(const std::string&)> report);
// Ends every wait that has not acted yet: a test's waits end with it, so
// none acts on the windows of the next test.
void EndWaits();

// Lets the loop run until `done` is true or `timeoutMs` has passed; true
// when `done` became true.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = WaitLimitMs);
// Calls `action` with the next modal form other than `except` as soon as
// it is up and its loop runs; gives up after `timeoutMs`.
void WhenModal(std::function<void(TForm&)> action, const TForm* except = nullptr, int timeoutMs = WaitLimitMs);
// Closes the next message box that appears, keeping its text in `text`.
void WhenMessageBox(std::u16string* text, int timeoutMs = WaitLimitMs);

// The shell's folder dialog (SHBrowseForFolderW) as it shows once up.
struct TFolderDialog {
    std::u16string Title;     // the text above the folder tree
    std::u16string Selected;  // the folder selected when it opened; empty for none
};
// Answers the next folder dialog: `answer` gets what it shows and returns
// the folder to pick, or an empty text to cancel. While the dialog refuses
// the folder and stays open, `answer` is asked again.
void WhenFolderDialog(std::function<std::u16string(const TFolderDialog&)> answer, int timeoutMs = WaitLimitMs);

} // namespace forms::testdriver
