// The test driver on the native controls: a user's input as the real
// messages a user's actions produce, and what the windows show read back
// from the windows themselves.
#include "platform/forms/test_driver.h"

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/forms/application.h"
#include "platform/forms/test_wait.h"
#include "platform/forms/win/native.h"
#include "platform/wide.h"

#include <oleacc.h>

namespace forms::testdriver {

namespace {

void Acting();

HWND Window(const TControl& control) { return control.Native().Handle; }

std::u16string TextOf(HWND window) { return win::WindowText(window); }

std::u16string ClassOf(HWND window)
{
    WCHAR name[64]{};
    GetClassNameW(window, name, 64);
    return platform::FromWide(name);
}

std::u16string NameOf(HWND window)
{
    const TControl* control = win::ControlOf(window);
    return control ? std::u16string(control->Name()) : std::u16string();
}

// A user reads and types in the window in front: a form that lost the
// activation (to another program's window: the tests run side by side on
// one display) gets it back first, as by a click on its title bar.
void ToFront(const TForm& form)
{
    if (GetActiveWindow() != form.Handle() && IsWindowEnabled(form.Handle()) && IsWindowVisible(form.Handle()))
        SetActiveWindow(form.Handle());
}

// A key's message in `form`, as the loop hands it on: through the dialog
// navigation first, then to the focused control.
void KeyMessage(TForm& form, UINT message, UINT key, LPARAM flags)
{
    ToFront(form);
    HWND target = GetFocus();
    if (!target || GetAncestor(target, GA_ROOT) != form.Handle())
        target = form.Handle();
    MSG msg{target, message, key, flags, static_cast<DWORD>(GetMessageTime()), {}};
    if (!IsDialogMessageW(form.Handle(), &msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // The character the key makes (Backspace's) was queued: let it through.
    TApplication::ProcessMessages();
}

// Pressed, then released: a button pressed by Space clicks on the release.
// The key-up goes to the form the focus is in then (Enter may have closed
// the one it was pressed in).
void KeyPress(TForm& form, UINT key)
{
    Acting();
    constexpr LPARAM Released = static_cast<LPARAM>(0xC0000001u);
    KeyMessage(form, WM_KEYDOWN, key, 1);
    HWND focus = GetFocus();
    TForm* now = focus ? win::FormOf(GetAncestor(focus, GA_ROOT)) : nullptr;
    if (now)
        KeyMessage(*now, WM_KEYUP, key, Released);
}

std::u16string MenuText(HMENU menu, int position)
{
    WCHAR text[128]{};
    GetMenuStringW(menu, static_cast<UINT>(position), text, 128, MF_BYPOSITION);
    std::u16string shown;
    for (const char16_t* c = reinterpret_cast<const char16_t*>(text); *c && *c != u'\t'; ++c)
        if (*c != u'&')
            shown += *c;
    return shown;
}

// Polls from a timer of the running loop (modal or not) until `found`
// gives a window, then stops and hands it to `action`; gives up after
// `timeoutMs`, saying what it waited for.
class TWatcher {
public:
    TWatcher(std::function<HWND()> found, std::function<void(HWND)> action, std::string what, int timeoutMs)
        : found_(std::move(found)), action_(std::move(action)), what_(std::move(what)), timeoutMs_(timeoutMs),
          deadline_(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs))
    {
        const UINT_PTR timer = SetTimer(nullptr, 0, 10, &TWatcher::Tick);
        Watching()[timer] = this;
    }

    // Whether this wait would act at its next tick.
    bool FindsAWindow() const { return found_() != nullptr; }

    static std::map<UINT_PTR, TWatcher*>& Watching()
    {
        static std::map<UINT_PTR, TWatcher*> watching;
        return watching;
    }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR timer, DWORD)
    {
        const auto entry = Watching().find(timer);
        if (entry == Watching().end()) {
            KillTimer(nullptr, timer);
            return;
        }
        TWatcher* self = entry->second;
        HWND window = self->found_();
        const bool expired = std::chrono::steady_clock::now() > self->deadline_;
        if (!window && !expired)
            return;
        KillTimer(nullptr, timer);
        Watching().erase(entry);
        std::unique_ptr<TWatcher> owned(self);
        if (!window) {
            guard::NoteGaveUp(owned->what_, owned->timeoutMs_);
            return;
        }
        guard::NoteActivity();
        Guarded([&] { owned->action_(window); });
    }

    std::function<HWND()> found_;
    std::function<void(HWND)> action_;
    std::string what_;
    int timeoutMs_;
    std::chrono::steady_clock::time_point deadline_;
};

void GuardModalWindows();

void Watch(std::function<HWND()> found, std::function<void(HWND)> action, std::string what, int timeoutMs)
{
    GuardModalWindows();
    guard::NoteActivity();
    new TWatcher(std::move(found), std::move(action), std::move(what), timeoutMs);
}

struct TDialogSearch {
    bool WantFolderDialog = false;
    HWND Found = nullptr;
};

BOOL CALLBACK HasTree(HWND child, LPARAM found)
{
    if (ClassOf(child) == u"SysTreeView32") {
        *reinterpret_cast<HWND*>(found) = child;
        return FALSE;
    }
    return TRUE;
}

HWND TreeOf(HWND dialog)
{
    HWND tree = nullptr;
    EnumChildWindows(dialog, HasTree, reinterpret_cast<LPARAM>(&tree));
    return tree;
}

// The system's dialogs of this thread (class #32770) that are up: a
// message box, or the folder dialog, which holds a folder tree.
BOOL CALLBACK FindDialog(HWND window, LPARAM search)
{
    auto* wanted = reinterpret_cast<TDialogSearch*>(search);
    if (!IsWindowVisible(window) || ClassOf(window) != u"#32770")
        return TRUE;
    if ((TreeOf(window) != nullptr) != wanted->WantFolderDialog)
        return TRUE;
    wanted->Found = window;
    return FALSE;
}

HWND FindSystemDialog(bool folderDialog)
{
    TDialogSearch search{folderDialog, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

struct TStaticTexts {
    std::u16string Longest;
};

BOOL CALLBACK LongestStatic(HWND child, LPARAM texts)
{
    auto* found = reinterpret_cast<TStaticTexts*>(texts);
    if (ClassOf(child) == u"Static") {
        std::u16string text = TextOf(child);
        if (text.size() > found->Longest.size())
            found->Longest = text;
    }
    return TRUE;
}

std::u16string LongestStaticText(HWND dialog)
{
    TStaticTexts texts;
    EnumChildWindows(dialog, LongestStatic, reinterpret_cast<LPARAM>(&texts));
    return texts.Longest;
}

std::string Utf8(const std::u16string& text) { return platform::ToUtf8(text); }

// The innermost modal window of this thread: a message box or the folder
// dialog over the forms, else the modal form made last.
HWND InnermostModal()
{
    if (HWND box = FindSystemDialog(false))
        return box;
    if (HWND folder = FindSystemDialog(true))
        return folder;
    HWND innermost = nullptr;
    for (TForm* form : win::LiveForms())
        if (form->IsModal() && form->Visible())
            innermost = form->Handle();
    return innermost;
}

std::string Label(HWND modal)
{
    if (const TForm* form = win::FormOf(modal))
        return "the modal form " + Utf8(std::u16string(form->Definition().Name)) + " \"" + Utf8(TextOf(modal)) +
               "\"";
    if (TreeOf(modal))
        return "the folder dialog \"" + Utf8(LongestStaticText(modal)) + "\"";
    return "the message box \"" + Utf8(LongestStaticText(modal)) + "\"";
}

// The guard's look at the innermost modal window (see test_wait.h).
void CALLBACK GuardTick(HWND, UINT, UINT_PTR, DWORD)
{
    HWND modal = InnermostModal();
    bool answered = false;
    for (const auto& [timer, watcher] : TWatcher::Watching())
        answered = answered || (modal && watcher->FindsAWindow());
    if (!guard::LeftWaiting(modal, answered, [modal] { return Label(modal); }))
        return;
    if (win::FormOf(modal))
        SendMessageW(modal, WM_SYSCOMMAND, SC_CLOSE, 0);
    else if (TreeOf(modal))
        SendMessageW(modal, WM_COMMAND, IDCANCEL, 0);
    else
        SendMessageW(modal, WM_COMMAND, GetDlgItem(modal, IDNO) ? IDNO : IDOK, 0);
}

// Started with the first wait or input; a timer of the thread, which
// every loop's dispatch runs.
void GuardModalWindows()
{
    static const UINT_PTR timer = SetTimer(nullptr, 0, 50, &GuardTick);
    (void)timer;
}

// The test acts through the driver: its modal windows are attended.
void Acting()
{
    GuardModalWindows();
    guard::NoteActivity();
}

// The selected folder of the folder tree, as the path of its items' texts
// below the drive (the tree shows "Z:" or a drive's label holding it).
std::u16string SelectedFolder(HWND tree)
{
    std::vector<std::u16string> parts;
    for (auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)); item;
         item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_PARENT,
                                                          reinterpret_cast<LPARAM>(item)))) {
        WCHAR text[MAX_PATH]{};
        TVITEMW entry{};
        entry.mask = TVIF_TEXT;
        entry.hItem = item;
        entry.pszText = text;
        entry.cchTextMax = MAX_PATH;
        SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&entry));
        parts.insert(parts.begin(), platform::FromWide(text));
    }
    std::u16string path;
    bool inDrive = false;
    for (const auto& part : parts) {
        const auto colon = part.find(u':');
        if (!inDrive && colon != std::u16string::npos && colon > 0) {
            path = part.substr(colon - 1, 2);
            inDrive = true;
        } else if (inDrive) {
            path += u'\\' + part;
        }
    }
    return path;
}

} // namespace

// ---- Input ---------------------------------------------------------------

void Click(TControl& control)
{
    Acting();
    SendMessageW(Window(control), BM_CLICK, 0, 0);
}

void DoubleClickRow(TListBox& list, int row)
{
    Acting();
    HWND box = Window(list);
    SendMessageW(box, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    const auto id = static_cast<WORD>(GetDlgCtrlID(box));
    SendMessageW(GetParent(box), WM_COMMAND, MAKEWPARAM(id, LBN_DBLCLK), reinterpret_cast<LPARAM>(box));
}

// Typed at the end of the text, as after a click behind it (the program
// may have set the text since the edit got the focus).
void Type(TEdit& edit, char16_t character)
{
    Acting();
    HWND window = Window(edit);
    if (GetFocus() != window)
        SetFocus(window);
    const auto end = static_cast<WPARAM>(GetWindowTextLengthW(window));
    SendMessageW(window, EM_SETSEL, end, static_cast<LPARAM>(end));
    SendMessageW(window, WM_CHAR, character, 1);
}

void Press(TForm& form, TKey key)
{
    switch (key) {
    case TKey::Tab: KeyPress(form, VK_TAB); break;
    case TKey::Escape: KeyPress(form, VK_ESCAPE); break;
    case TKey::Enter: KeyPress(form, VK_RETURN); break;
    case TKey::Backspace: KeyPress(form, VK_BACK); break;
    case TKey::Space: KeyPress(form, VK_SPACE); break;
    case TKey::Up: KeyPress(form, VK_UP); break;
    case TKey::Down: KeyPress(form, VK_DOWN); break;
    }
}

bool Drop(TForm& form, const std::vector<std::u16string>& paths)
{
    Acting();
    if (!(GetWindowLongPtrW(form.Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES))
        return false;
    HDROP drop = platform::NewDropBlock(paths);
    if (!drop)
        return false;
    SendMessageW(form.Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
    return true;
}

void CloseBox(TForm& form)
{
    Acting();
    SendMessageW(form.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
}

void Activate(TForm& form)
{
    Acting();
    SetActiveWindow(form.Handle());
    TApplication::ProcessMessages();
}

// ---- What the windows show ---------------------------------------------------

TBounds Geometry(const TControl& control)
{
    RECT rect{};
    GetWindowRect(Window(control), &rect);
    MapWindowPoints(nullptr, control.Form().Handle(), reinterpret_cast<POINT*>(&rect), 2);
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

int ClientWidth(const TForm& form)
{
    RECT rect{};
    GetClientRect(form.Handle(), &rect);
    return rect.right;
}

int ClientHeight(const TForm& form)
{
    RECT rect{};
    GetClientRect(form.Handle(), &rect);
    return rect.bottom;
}

std::u16string Caption(const TForm& form) { return TextOf(form.Handle()); }
std::u16string Caption(const TControl& control)
{
    guard::NoteActivity();
    return TextOf(Window(control));
}
// The caption's text in the control's font, without the accelerator's
// "&", and what the kind draws beside it: a check box's box, a button's
// edges.
int CaptionExtent(const TControl& control)
{
    HWND window = Window(control);
    std::u16string text;
    for (char16_t c : TextOf(window))
        if (c != u'&' || control.Kind() == TControlKind::Label)
            text += c;
    HDC context = GetDC(window);
    auto font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    HGDIOBJ previous = SelectObject(context, font);
    SIZE size{};
    GetTextExtentPoint32W(context, platform::Wide(text), static_cast<int>(text.size()), &size);
    SelectObject(context, previous);
    ReleaseDC(window, context);
    // The box and the margins at the control's own DPI.
    const UINT dpi = win::WindowDpi(window);
    switch (control.Kind()) {
    case TControlKind::CheckBox: return size.cx + GetSystemMetricsForDpi(SM_CXMENUCHECK, dpi) + win::Scaled(4, dpi);
    case TControlKind::Button: return size.cx + 2 * GetSystemMetricsForDpi(SM_CXEDGE, dpi) + win::Scaled(4, dpi);
    default: return size.cx;
    }
}

bool IsVisible(const TForm& form) { return IsWindowVisible(form.Handle()) != FALSE; }

// What the window and its controls have painted, read back from the
// window's own device context once every pending paint is done.
TPicture Picture(const TForm& form)
{
    HWND window = form.Handle();
    RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    RECT client{};
    GetClientRect(window, &client);
    TPicture picture{client.right, client.bottom, {}};
    BITMAPINFO format{};
    format.bmiHeader = {sizeof(BITMAPINFOHEADER), picture.Width, -picture.Height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HDC screen = GetDC(window);
    HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, picture.Width, picture.Height, screen, 0, 0, SRCCOPY);
    GdiFlush();
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    picture.Pixels.assign(pixels, pixels + static_cast<std::size_t>(picture.Width) * picture.Height);
    for (std::uint32_t& pixel : picture.Pixels)
        pixel &= 0xFFFFFF;
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, screen);
    return picture;
}

int ItemHeight(const TListBox& list) { return static_cast<int>(SendMessageW(Window(list), LB_GETITEMHEIGHT, 0, 0)); }

int Maximum(const TProgressBar& bar) { return static_cast<int>(SendMessageW(Window(bar), PBM_GETRANGE, FALSE, 0)); }

TFontInfo Font(const TForm& form)
{
    auto font = reinterpret_cast<HFONT>(SendMessageW(form.Handle(), WM_GETFONT, 0, 0));
    LOGFONTW description{};
    if (!font || !GetObjectW(font, sizeof description, &description))
        return {};
    return {platform::FromWide(description.lfFaceName), static_cast<int>(description.lfHeight)};
}

std::vector<std::u16string> TabSequence(TForm& form)
{
    std::vector<std::u16string> names;
    HWND first = GetNextDlgTabItem(form.Handle(), nullptr, FALSE);
    for (HWND item = first; item;) {
        names.push_back(NameOf(item));
        item = GetNextDlgTabItem(form.Handle(), item, FALSE);
        if (item == first)
            break;
    }
    return names;
}

std::vector<std::u16string> WindowOrder(const TForm& form)
{
    std::vector<std::u16string> names;
    for (HWND child = GetWindow(form.Handle(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        names.push_back(NameOf(child));
    return names;
}

// Through oleacc, loaded here: the program itself never links it.
std::u16string AccessibleName(const TControl& control)
{
    using TCreate = HRESULT(WINAPI*)(HWND, LONG, REFIID, void**);
    static HMODULE oleacc = LoadLibraryW(L"oleacc.dll");
    static auto create = oleacc ? reinterpret_cast<TCreate>(
                                      reinterpret_cast<void*>(GetProcAddress(oleacc, "CreateStdAccessibleObject")))
                                : nullptr;
    IAccessible* accessible = nullptr;
    if (!create || FAILED(create(Window(control), OBJID_CLIENT, IID_IAccessible,
                                 reinterpret_cast<void**>(&accessible))))
        return {};
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    std::u16string text;
    if (accessible->get_accName(self, &name) == S_OK && name) {
        text = platform::FromWide(name);
        SysFreeString(name);
    }
    accessible->Release();
    return text;
}

std::u16string Focused(const TForm& form)
{
    Acting();
    ToFront(form);
    HWND focus = GetFocus();
    return focus && IsChild(form.Handle(), focus) ? NameOf(focus) : std::u16string();
}

TFrameInfo Frame(const TForm& form)
{
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(form.Handle(), GWL_STYLE));
    TFrameInfo frame;
    frame.Resizable = (style & WS_THICKFRAME) != 0;
    frame.MinimizeBox = (style & WS_MINIMIZEBOX) != 0;
    frame.MaximizeBox = (style & WS_MAXIMIZEBOX) != 0;
    HMENU menu = GetSystemMenu(form.Handle(), FALSE);
    frame.CloseBox = (style & WS_SYSMENU) && menu && !(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
    const int count = menu ? GetMenuItemCount(menu) : 0;
    for (int position = 0; position < count; ++position) {
        if (GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION) & MF_SEPARATOR)
            continue;
        frame.SystemMenu.push_back(MenuText(menu, position));
    }
    return frame;
}

TBounds ScreenGeometry(const TForm& form)
{
    RECT rect{};
    GetClientRect(form.Handle(), &rect);
    MapWindowPoints(form.Handle(), nullptr, reinterpret_cast<POINT*>(&rect), 2);
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

TBounds ScreenArea()
{
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return {area.left, area.top, area.right - area.left, area.bottom - area.top};
}

// ---- Time and modal windows ----------------------------------------------------

bool WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        Acting();
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        TApplication::ProcessMessages();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return true;
}

void EndWaits()
{
    for (const auto& [timer, watcher] : std::exchange(TWatcher::Watching(), {})) {
        KillTimer(nullptr, timer);
        delete watcher;
    }
}

void WhenModal(std::function<void(TForm&)> action, const TForm* except, int timeoutMs)
{
    Watch(
        [except]() -> HWND {
            for (TForm* form : win::LiveForms())
                if (form != except && form->IsModal() && form->Visible())
                    return form->Handle();
            return nullptr;
        },
        [action = std::move(action)](HWND window) {
            if (TForm* form = win::FormOf(window))
                action(*form);
        },
        "a modal form", timeoutMs);
}

namespace {

// A message box that asks: it has the buttons Yes and No.
bool IsQuestion(HWND box) { return GetDlgItem(box, IDYES) && GetDlgItem(box, IDNO); }

HWND FindBox(bool question)
{
    HWND box = FindSystemDialog(false);
    return box && IsQuestion(box) == question ? box : nullptr;
}

} // namespace

void WhenMessageBox(std::u16string* text, int timeoutMs)
{
    Watch([] { return FindBox(false); },
          [text](HWND box) {
              if (text)
                  *text = LongestStaticText(box);
              SendMessageW(box, WM_COMMAND, IDOK, 0);
          },
          "a message box", timeoutMs);
}

void WhenQuestion(std::function<bool(const TQuestion&)> answer, int timeoutMs)
{
    Watch([] { return FindBox(true); },
          [answer = std::move(answer)](HWND box) {
              // Enter presses the focused button, else the default one.
              HWND no = GetDlgItem(box, IDNO);
              const bool noFirst = GetFocus() == no || (GetWindowLongW(no, GWL_STYLE) & BS_DEFPUSHBUTTON);
              const TQuestion shown{TextOf(box), LongestStaticText(box), noFirst};
              SendMessageW(box, WM_COMMAND, answer(shown) ? IDYES : IDNO, 0);
          },
          "a question box", timeoutMs);
}

void WhenFolderDialog(std::function<std::u16string(const TFolderDialog&)> answer, int timeoutMs)
{
    // The dialog selects its first folder from its callback, after it is
    // up: it counts as open once its tree shows a folder selected, or once
    // it has had the time to.
    auto firstSeen = std::make_shared<std::chrono::steady_clock::time_point>();
    Watch([firstSeen]() -> HWND {
              HWND dialog = FindSystemDialog(true);
              if (!dialog)
                  return nullptr;
              const auto now = std::chrono::steady_clock::now();
              if (*firstSeen == std::chrono::steady_clock::time_point{})
                  *firstSeen = now;
              // Wine fills the tree of a fresh prefix slowly: a folder is
              // given a few seconds to show as selected.
              const bool selected = !SelectedFolder(TreeOf(dialog)).empty();
              return selected || now - *firstSeen > std::chrono::seconds(4) ? dialog : nullptr;
          },
          [answer, timeoutMs](HWND dialog) {
              const TFolderDialog shown{LongestStaticText(dialog), SelectedFolder(TreeOf(dialog))};
              const std::u16string folder = answer(shown);
              if (folder.empty()) {
                  SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
                  return;
              }
              SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(platform::Wide(folder)));
              SendMessageW(dialog, WM_COMMAND, IDOK, 0);
              // A folder the dialog refuses leaves it open: ask again.
              if (IsWindow(dialog) && IsWindowVisible(dialog))
                  WhenFolderDialog(answer, timeoutMs);
          },
          "the folder dialog", timeoutMs);
}

} // namespace forms::testdriver
