// Reads, from another process, what a top-level window of the given title
// and its child windows show, one line each as "class: text" in UTF-8:
// labels, buttons, and the rows of list boxes. For driving a Windows
// program from outside under Wine.
//   window_text TITLE
#include <cstdio>
#include <string>
#include <vector>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace {

std::string Utf8(const std::wstring& text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), size, nullptr,
                        nullptr);
    return out;
}

std::wstring Text(HWND window)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

BOOL CALLBACK Print(HWND child, LPARAM)
{
    wchar_t className[64]{};
    GetClassNameW(child, className, 64);
    const std::wstring kind(className);
    if (kind == L"ListBox") {
        const auto rows = SendMessageW(child, LB_GETCOUNT, 0, 0);
        for (LRESULT row = 0; row < rows; ++row) {
            std::wstring text(static_cast<std::size_t>(SendMessageW(child, LB_GETTEXTLEN, row, 0)) + 1, L'\0');
            SendMessageW(child, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text.data()));
            text.resize(text.size() - 1);
            std::printf("ListBox: %s\n", Utf8(text).c_str());
        }
        return TRUE;
    }
    std::printf("%s: %s\n", Utf8(kind).c_str(), Utf8(Text(child)).c_str());
    return TRUE;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: window_text TITLE\n");
        return 2;
    }
    HWND window = FindWindowW(nullptr, argv[1]);
    if (!window) {
        std::fprintf(stderr, "no window titled so\n");
        return 1;
    }
    EnumChildWindows(window, Print, 0);
    return 0;
}
