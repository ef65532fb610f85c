// TBrowseFolderW: a component that lets the user pick a folder in the
// shell's folder dialog, starting at a given folder.
#pragma once

#include <string>

#include "platform/forms/component.h"
#include "platform/shell.h"

namespace dialogs {

class TBrowseFolderW : public forms::TComponent {
public:
    // A part of `owner`, over whose window the dialog opens.
    TBrowseFolderW(forms::TForm& owner, std::u16string_view name);

    // The folder picked by the last successful Execute; empty otherwise.
    const std::u16string& Folder() const { return FFolder; }
    // The folder selected when the dialog opens; empty for none.
    const std::u16string& InitialDir() const { return FInitialDir; }
    void SetInitialDir(const std::u16string& dir) { FInitialDir = dir; }
    // The text shown above the folder tree (published).
    const std::u16string& Title() const { return FTitle; }
    void SetTitle(const std::u16string& title) { FTitle = title; }

    // Shows the dialog modally; true with Folder set when the user picked
    // a file-system folder, false when cancelled.
    bool Execute();

    // Selects InitialDir once the dialog is up; always returns 0.
    static int CALLBACK BrowseCallbackProc(HWND wnd, UINT msg, LPARAM lParam, LPARAM data);
    // The shell's item list for `path`, or null; freed with CoTaskMemFree.
    static PIDLIST_ABSOLUTE PathToPIDL(const std::u16string& path);

private:
    std::u16string FFolder;
    std::u16string FInitialDir;
    std::u16string FTitle;
};

} // namespace dialogs
