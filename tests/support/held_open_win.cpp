/*
 * Starts the share helper with its standard input and output on two pipes and lets it hold the
 * path open. The constructor blocks until the helper's first line arrives and turns that into
 * error_. Closing toHelper ends the helper's input, on which it closes its handle and exits;
 * Release then waits for the process, so the path is no longer held once it returns.
 */
#include "tests/support/held_open.h"

#include <cstdio>
#include <stdexcept>

#include "tests/support/share_helper_reply.h"

namespace testsupport {

namespace {

std::wstring Hex(DWORD value)
{
    wchar_t text[16];
    std::swprintf(text, 16, L"%x", static_cast<unsigned>(value));
    return text;
}

std::wstring Quoted(const std::wstring& argument) { return L"\"" + argument + L"\""; }

// The helper's first line: "open" or "error N".
std::string ReadLine(HANDLE pipe)
{
    std::string line;
    char c = 0;
    DWORD done = 0;
    // The helper's text output ends its lines with "\r\n" here; a '\r' left in would make "open\r"
    // fail the exact comparison with "open".
    while (ReadFile(pipe, &c, 1, &done, nullptr) && done == 1 && c != '\n')
        if (c != '\r')
            line += c;
    return line;
}

// A pipe whose `childEnd` the helper inherits and whose other end stays here.
void MakePipe(HANDLE& read, HANDLE& write, bool childReads)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    if (!CreatePipe(&read, &write, &inherit, 0))
        throw std::runtime_error("CreatePipe failed");
    // Both ends are created inheritable, so the one kept here is taken out again. If the helper
    // inherited toChild, its input would never end and Release would hang.
    SetHandleInformation(childReads ? write : read, HANDLE_FLAG_INHERIT, 0);
}

} // namespace

struct HeldOpen::Helper {
    HANDLE process = nullptr;
    HANDLE toHelper = nullptr;
};

HeldOpen::HeldOpen(const std::u16string& path, DWORD access, DWORD shareMode, DWORD flags)
{
    HANDLE childIn = nullptr, toChild = nullptr, fromChild = nullptr, childOut = nullptr;
    MakePipe(childIn, toChild, true);
    MakePipe(fromChild, childOut, false);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childIn;
    startup.hStdOutput = childOut;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::wstring command = Quoted(VELMORA_SHARE_HELPER) + L" " +
                           Quoted(std::wstring(path.begin(), path.end())) + L" " + Hex(access) +
                           L" " + Hex(shareMode) + L" " + Hex(flags);
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, hence the mutable data(). The TRUE lets the
    // helper inherit its pipe ends.
    const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    // The helper has its own copies by now. With childOut still open here, ReadLine would block
    // forever on a helper that died without printing.
    CloseHandle(childIn);
    CloseHandle(childOut);
    if (!started) {
        CloseHandle(toChild);
        CloseHandle(fromChild);
        throw std::runtime_error("cannot start the share helper");
    }
    CloseHandle(process.hThread);
    helper_ = std::make_unique<Helper>(Helper{process.hProcess, toChild});
    const std::string line = ReadLine(fromChild);
    CloseHandle(fromChild);
    error_ = ShareHelperOpenError(line);
    if (error_ != ERROR_SUCCESS)
        Release();
}

HeldOpen::~HeldOpen() { Release(); }

void HeldOpen::Release()
{
    if (!helper_)
        return;
    // Handles are nulled once closed, so the destructor does nothing more after an explicit
    // Release.
    if (helper_->toHelper) {
        CloseHandle(helper_->toHelper);
        helper_->toHelper = nullptr;
    }
    if (helper_->process) {
        WaitForSingleObject(helper_->process, INFINITE);
        CloseHandle(helper_->process);
        helper_->process = nullptr;
    }
}

} // namespace testsupport
