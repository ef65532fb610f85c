#include "tests/support/file_size_limit.h"

#include <csignal>

#include <sys/resource.h>

namespace testsupport {

// The process's RLIMIT_FSIZE, with SIGXFSZ ignored so that the write fails
// with EFBIG instead of ending the process.
struct FileSizeLimit::Saved {
    rlimit limit{};
    void (*handler)(int) = SIG_DFL;
};

bool FileSizeLimit::Supported(std::string*) { return true; }

FileSizeLimit::FileSizeLimit(std::uint64_t bytes) : saved_(std::make_unique<Saved>())
{
    getrlimit(RLIMIT_FSIZE, &saved_->limit);
    rlimit limit = saved_->limit;
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
    saved_->handler = std::signal(SIGXFSZ, SIG_IGN);
}

FileSizeLimit::~FileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &saved_->limit);
    std::signal(SIGXFSZ, saved_->handler);
}

} // namespace testsupport
