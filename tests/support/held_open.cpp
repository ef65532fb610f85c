/*
 * Runs the share helper as a child process that holds the path open, joined by one pipe to its
 * standard input and one from its standard output. The constructor waits for the helper's first
 * line, so error_ already tells the open's outcome when it returns. The helper keeps its handle
 * until its input ends, so Release closes the pipe first and then waits; the other order would
 * wait forever.
 */
#include "tests/support/held_open.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/share_helper_reply.h"

namespace testsupport {

namespace {

std::string Hex(DWORD value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(value));
    return text;
}

// The helper's first line: "open" or "error N".
std::string ReadLine(int fd)
{
    std::string line;
    char c = 0;
    while (::read(fd, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

} // namespace

struct HeldOpen::Helper {
    int pid = -1;
    int toHelper = -1;
};

HeldOpen::HeldOpen(const std::u16string& path, DWORD access, DWORD shareMode, DWORD flags)
{
    int toChild[2];
    int fromChild[2];
    // Close-on-exec keeps the parent's pipe ends out of the helper, while dup2 gives it
    // descriptors 0 and 1 without that flag. A helper holding the write end of its own input would
    // never see it end.
    if (::pipe2(toChild, O_CLOEXEC) < 0 || ::pipe2(fromChild, O_CLOEXEC) < 0)
        throw std::runtime_error("pipe failed");
    const std::string utf8 = platform::ToUtf8(path);
    const std::string args[] = {VELMORA_SHARE_HELPER, utf8, Hex(access), Hex(shareMode), Hex(flags)};
    helper_ = std::make_unique<Helper>();
    helper_->pid = ::fork();
    if (helper_->pid == 0) {
        ::dup2(toChild[0], 0);
        ::dup2(fromChild[1], 1);
        char* argv[] = {const_cast<char*>(args[0].c_str()), const_cast<char*>(args[1].c_str()),
                        const_cast<char*>(args[2].c_str()), const_cast<char*>(args[3].c_str()),
                        const_cast<char*>(args[4].c_str()), nullptr};
        ::execv(argv[0], argv);
        ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    helper_->toHelper = toChild[1];
    // A child whose exec failed exits without output, so this reads an empty line, which becomes
    // ERROR_GEN_FAILURE.
    const std::string line = ReadLine(fromChild[0]);
    ::close(fromChild[0]);
    error_ = ShareHelperOpenError(line);
    if (error_ != ERROR_SUCCESS)
        Release();
}

HeldOpen::~HeldOpen() { Release(); }

void HeldOpen::Release()
{
    if (!helper_)
        return;
    if (helper_->toHelper >= 0) {
        ::close(helper_->toHelper);
        helper_->toHelper = -1;
    }
    if (helper_->pid > 0) {
        int status = 0;
        ::waitpid(helper_->pid, &status, 0);
        helper_->pid = -1;
    }
}

} // namespace testsupport
