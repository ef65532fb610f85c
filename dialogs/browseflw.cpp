/*
 * Shows the shell's modal folder dialog and turns the choice into a path. Execute gives the dialog
 * a static callback and the initial folder. Once the dialog is initialized, the callback selects
 * that folder, as an item list when PathToPIDL can build one and as text otherwise. After the
 * dialog closes, Execute converts the returned list to a path and keeps it in FFolder.
 */
#include "dialogs/browseflw.h"

#include <array>

#include "platform/forms/form.h"

namespace dialogs {

TBrowseFolderW::TBrowseFolderW(forms::TForm& owner, std::u16string_view name) : forms::TComponent(owner, name) {}

bool TBrowseFolderW::Execute()
{
    // Cleared first, so a cancelled or failed run does not leave an earlier choice.
    FFolder.clear();
    BROWSEINFOW info{};
    info.hwndOwner = Owner().Handle();
    info.pidlRoot = nullptr;
    info.pszDisplayName = nullptr;
    info.lpszTitle = platform::Wide(FTitle);
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT;
    info.lpfn = &TBrowseFolderW::BrowseCallbackProc;
    info.lParam = FInitialDir.empty() ? 0 : reinterpret_cast<LPARAM>(platform::Wide(FInitialDir));

    PIDLIST_ABSOLUTE list = SHBrowseForFolderW(&info);
    if (!list)
        return false;
    std::array<WCHAR, MAX_PATH + 1> path{};
    const BOOL converted = SHGetPathFromIDListW(list, path.data());
    CoTaskMemFree(list);
    // A folder the shell cannot give as a path counts as no choice, never
    // as an empty folder.
    if (!converted)
        return false;
    FFolder = platform::FromWideBounded(path.data(), path.size());
    return true;
}

int CALLBACK TBrowseFolderW::BrowseCallbackProc(HWND wnd, UINT msg, LPARAM, LPARAM data)
{
    if (msg != BFFM_INITIALIZED)
        return 0;
    const auto* initialDir = reinterpret_cast<const WCHAR*>(data);
    PIDLIST_ABSOLUTE list = PathToPIDL(platform::FromWide(initialDir));
    if (list) {
        // FALSE says the last argument is an item list; TRUE, below, says it is a path text.
        SendMessageW(wnd, BFFM_SETSELECTIONW, FALSE, reinterpret_cast<LPARAM>(list));
        CoTaskMemFree(list);
    } else {
        SendMessageW(wnd, BFFM_SETSELECTIONW, TRUE, data);
    }
    return 0;
}

PIDLIST_ABSOLUTE TBrowseFolderW::PathToPIDL(const std::u16string& path)
{
    IShellFolder* desktop = nullptr;
    if (FAILED(SHGetDesktopFolder(&desktop)))
        return nullptr;
    // ParseDisplayName takes a writable text.
    std::u16string name = path;
    PIDLIST_RELATIVE list = nullptr;
    const HRESULT parsed =
        desktop->ParseDisplayName(nullptr, nullptr, platform::Wide(name.data()), nullptr, &list, nullptr);
    desktop->Release();
    // The desktop is the root of the shell's namespace, so a list relative to it is absolute.
    return SUCCEEDED(parsed) ? static_cast<PIDLIST_ABSOLUTE>(list) : nullptr;
}

} // namespace dialogs
