// A file (or named stream) opened through the system, closed with the
// object. Opening or creating raises EFOpenError or EFCreateError carrying
// the full path and the system's reason; failed reads and writes raise
// EReadError or EWriteError the same way, as do a failed flush or close.
#pragma once

#include <string>

#include "platform/win32.h"

namespace runtime {

enum class TFileMode {
    OpenReadExclusive, // an existing file, read access, no sharing
    Create,            // created anew or truncated, read and write, no sharing
};

class TFileStream {
public:
    TFileStream(const std::u16string& fileName, TFileMode mode);
    ~TFileStream();
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    // Reads up to `count` bytes; returns how many came (0 at the end).
    DWORD Read(void* buffer, DWORD count);
    // Writes `count` bytes; returns how many the system took.
    DWORD Write(const void* buffer, DWORD count);
    // Writes all `count` bytes or raises EWriteError.
    void WriteBuffer(const void* buffer, DWORD count);
    // Has the volume take every byte written (FlushFileBuffers), or raises
    // EWriteError.
    void Flush();
    // Closes the file now and raises EWriteError when the system reports
    // that closing failed; the object holds no file afterwards. Without
    // it the object closes its file when it goes, and nothing is reported.
    void Close();

    const std::u16string& FileName() const { return fileName_; }

private:
    std::u16string fileName_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// "<verb> file "<full path>". <system text>"
std::u16string FileErrorMessage(const char16_t* verb, const std::u16string& fileName, DWORD code);

// The path made absolute and normalised, as the system expands it.
std::u16string ExpandFileName(const std::u16string& fileName);

} // namespace runtime
