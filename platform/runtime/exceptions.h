// Exceptions of the class-library layer. Each carries its message as
// UTF-16 text, shown as it stands by the application's default report.
#pragma once

#include <exception>
#include <string>

namespace runtime {

class Exception : public std::exception {
public:
    explicit Exception(std::u16string message);
    const std::u16string& Message() const { return message_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    std::u16string message_;
    std::string utf8_;
};

// A file stream that could not open or create its file.
class EFOpenError : public Exception {
    using Exception::Exception;
};
class EFCreateError : public Exception {
    using Exception::Exception;
};

// A read or write of a file stream that failed.
class EReadError : public Exception {
    using Exception::Exception;
};
class EWriteError : public Exception {
    using Exception::Exception;
};

// The text the default report shows for `error`: an Exception's own
// message, else what() read as UTF-8.
std::u16string ReportText(const std::exception& error);

} // namespace runtime
