// Holds a path open through CreateFileW for another process's tests:
//   share_helper PATH ACCESS SHARE [FLAGS]   (numbers in hex)
// Prints "open" or "error N", then keeps the handle until its standard
// input ends, closes it and prints "closed".
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/win32.h"

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s PATH ACCESS SHARE [FLAGS]\n", argv[0]);
        return 2;
    }
    const std::u16string path = platform::FromUtf8(argv[1]);
    const auto access = static_cast<DWORD>(std::strtoul(argv[2], nullptr, 16));
    const auto share = static_cast<DWORD>(std::strtoul(argv[3], nullptr, 16));
    const auto flags = argc > 4 ? static_cast<DWORD>(std::strtoul(argv[4], nullptr, 16)) : DWORD{0};
    HANDLE handle = CreateFileW(platform::Wide(path), access, share, nullptr, OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        std::printf("error %u\n", static_cast<unsigned>(GetLastError()));
        return 1;
    }
    std::printf("open\n");
    std::fflush(stdout);
    std::string ignored;
    while (std::getline(std::cin, ignored)) {
    }
    CloseHandle(handle);
    std::printf("closed\n");
    return 0;
}
