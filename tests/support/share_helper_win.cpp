// Holds a path open through CreateFileW for another process's tests:
//   share_helper PATH ACCESS SHARE [FLAGS]   (numbers in hex)
// Prints "open" or "error N", then keeps the handle until its standard
// input ends, closes it and prints "closed". Takes its arguments as UTF-16,
// so that any path arrives as it was given.
#include <cstdio>
#include <cwchar>

#include "platform/win32.h"

int wmain(int argc, wchar_t** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: share_helper PATH ACCESS SHARE [FLAGS]\n");
        return 2;
    }
    const auto access = static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 16));
    const auto share = static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 16));
    const auto flags = argc > 4 ? static_cast<DWORD>(std::wcstoul(argv[4], nullptr, 16)) : DWORD{0};
    HANDLE handle = CreateFileW(argv[1], access, share, nullptr, OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        std::printf("error %u\n", static_cast<unsigned>(GetLastError()));
        return 1;
    }
    std::printf("open\n");
    std::fflush(stdout);
    char buffer[256];
    DWORD done = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &done, nullptr) && done > 0) {
    }
    CloseHandle(handle);
    std::printf("closed\n");
    return 0;
}
