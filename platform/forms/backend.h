// All that a backend of the forms layer provides (Qt in qt/, the system's
// own controls in win/), a line each on what it must do, and what the
// shared forms code does for every backend in return. Each backend
// defines these in the same files: application.cpp, form.cpp,
// form_window.cpp, control_windows.cpp, controls.cpp (and test_driver.cpp
// for test_driver.h). Not for forms or their handlers.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/application.h"
#include "platform/forms/form.h"

namespace forms::backend {

// ---- The application (application.cpp) -------------------------------------

// Starts the window system for the program named `program`; no other
// argument reaches it.
TNativeApplication* NewApplication(char* program);
void DestroyApplication(TNativeApplication* application);
// Shows `mainForm` and runs the loop until it is closed; `whenRunning`,
// if set, runs once the loop has started.
int Run(TNativeApplication& application, TForm& mainForm, const std::function<void()>& whenRunning);
// Handles what waits in the queue now (TApplication::ProcessMessages).
void ProcessMessages();
// An error message box with `text` over the active window, titled with the
// program's name; returns when it is closed.
void ShowErrorBox(const std::u16string& text);
// A warning box over the active window, titled `title`, asking `text` with
// the buttons Yes and No, No the default; true for Yes. Closing it any
// other way is No.
bool AskYesNo(const std::u16string& title, const std::u16string& text);
// The program's name and version for the window system, and its icon.
void SetIdentity(std::u16string_view name, std::u16string_view version, std::u16string_view icon);

// ---- Forms (form.cpp, form_window.cpp) ---------------------------------------

// The window of `form` from its description, with no controls yet, owned
// by its owner's window; throws std::runtime_error when it cannot be made.
TNativeForm* NewForm(TForm& form);
// Destroys the window with its controls' native sides.
void DestroyForm(TNativeForm* form);
// The controls' windows in `order` (forms::WindowOrder), which Tab visits:
// those with a Tab position by it, each named one after its label, then
// the rest (which Tab does not reach) in description order, bevels last.
void SetTabOrder(TForm& form, const std::vector<TControl*>& order);
// Shows the form placed as its description says; the focus goes to the
// first control Tab reaches; then TForm::DispatchShow.
void Show(TForm& form);
bool Visible(const TForm& form);
// The text of the form's title bar.
void SetCaption(TForm& form, const std::u16string& caption);
// The window's handle, as the shell functions take it.
HWND Handle(const TForm& form);
// Queues `message` for TForm::Dispatch, from the loop.
void PostMessage(TForm& form, const TMessage& message);
// Shows the form and runs its modal loop, its owner taking no input,
// until EndModal or the form's modal result ends it; returns the result the
// window system closed it with when nothing else did. Escape and the close
// box of a modal form call TForm::SetModalResult(mrCancel); a form that is
// not modal is hidden by its close box (the main one ends Run).
int RunModal(TForm& form);
void EndModal(TForm& form, int result);

// ---- Controls (control_windows.cpp, controls.cpp) ----------------------------

// The native side of a control of the form, built from `definition`; the
// form's native side owns it.
TNativeControl& NewControl(TNativeForm& form, const TControlDef& definition);
// Passes the native control's clicks, double-clicks, typed characters and
// a list's keys to ButtonClicked, RowDoubleClicked, CharacterTyped and
// KeyDown below; a focused button takes Enter as a click, and a default
// button (TControlDef::Default) takes it wherever else the focus is.
void Connect(TControl& control);
// `label` names `control` for screen readers (TControlDef::FocusControl);
// called once every control of the form is made. A control's own
// TControlDef::AccessibleName is given it by NewControl, and bevels are
// not shown to screen readers at all.
void SetLabel(TLabel& label, TControl& control);

bool Enabled(const TControl& control);
void SetEnabled(TControl& control, bool enabled);
// A label's or a button's caption, an edit's text.
std::u16string Text(const TControl& control);
void SetText(TControl& control, const std::u16string& text);
int RowCount(const TListBox& list);
std::u16string Row(const TListBox& list, int row);
void AddRow(TListBox& list, const std::u16string& text);
void ClearRows(TListBox& list);
// The selected row; -1 for none.
int SelectedRow(const TListBox& list);
bool Checked(const TCheckBox& box);
void SetChecked(TCheckBox& box, bool checked);
std::u16string StatusText(const TStatusBar& bar);
void SetStatusText(TStatusBar& bar, const std::u16string& text);
int Position(const TProgressBar& bar);
void SetPosition(TProgressBar& bar, int position);
// Draws the bar now.
void Repaint(TProgressBar& bar);

// ---- The shell's windows on Linux (folder_dialog.cpp, form.cpp) --------------
// On Windows they are the system's: DragAcceptFiles lets a form take drops,
// SHBrowseForFolderW shows the folder dialog, SendMessageW selects a folder
// in it (BFFM_SETSELECTIONW). The Qt backend defines them over its windows.

// ---- What the shared code does for every backend -----------------------------

// A click on a button: its OnClick, then its modal result (if any) for its
// form; nothing while the form takes no input (TForm::TakesInput).
void ButtonClicked(TButton& button);
// A double-click on a row of a list: its OnDblClick, while the form takes
// input.
void RowDoubleClicked(TListBox& list);
// A key pressed in a list, before the list acts on it: its OnKeyDown while
// the form takes input, which may change it; false when the handler
// discarded it (set it to 0).
bool KeyDown(TListBox& list, WORD& key);
// A character typed into an edit, before the edit takes it: its OnKeyPress,
// which may change it; false when the handler discarded it (set it to 0).
bool CharacterTyped(TEdit& edit, char16_t& character);

} // namespace forms::backend
