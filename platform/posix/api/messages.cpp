// FormatMessageW over the English system message table, for the codes the
// stand-in reports. Texts end in ".\r\n" exactly as Windows gives them.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/posix/errors.h"

namespace {

// One code with its text; the view refers to a string literal, so it stays valid for the whole
// run.
struct SystemMessage {
    DWORD code;
    std::u16string_view text;
};

// Searched from the top, so the order is free, but a repeated code would hide the later entry. A
// text containing '%' is given out only to callers that pass FORMAT_MESSAGE_IGNORE_INSERTS.
constexpr SystemMessage SystemMessages[] = {
    {ERROR_SUCCESS, u"The operation completed successfully.\r\n"},
    {ERROR_INVALID_FUNCTION, u"Incorrect function.\r\n"},
    {ERROR_FILE_NOT_FOUND, u"The system cannot find the file specified.\r\n"},
    {ERROR_PATH_NOT_FOUND, u"The system cannot find the path specified.\r\n"},
    {ERROR_TOO_MANY_OPEN_FILES, u"The system cannot open the file.\r\n"},
    {ERROR_ACCESS_DENIED, u"Access is denied.\r\n"},
    {ERROR_INVALID_HANDLE, u"The handle is invalid.\r\n"},
    {ERROR_NOT_ENOUGH_MEMORY, u"Not enough memory resources are available to process this command.\r\n"},
    {ERROR_INVALID_DATA, u"The data is invalid.\r\n"},
    {ERROR_NO_MORE_FILES, u"There are no more files.\r\n"},
    {ERROR_WRITE_PROTECT, u"The media is write protected.\r\n"},
    {ERROR_SEEK, u"The drive cannot locate a specific area or track on the disk.\r\n"},
    {ERROR_GEN_FAILURE, u"A device attached to the system is not functioning.\r\n"},
    {ERROR_SHARING_VIOLATION,
     u"The process cannot access the file because it is being used by another process.\r\n"},
    {ERROR_HANDLE_EOF, u"Reached the end of the file.\r\n"},
    {ERROR_NOT_SUPPORTED, u"The request is not supported.\r\n"},
    {ERROR_FILE_EXISTS, u"The file exists.\r\n"},
    {ERROR_INVALID_PARAMETER, u"The parameter is incorrect.\r\n"},
    {ERROR_DISK_FULL, u"There is not enough space on the disk.\r\n"},
    {ERROR_CALL_NOT_IMPLEMENTED, u"This function is not supported on this system.\r\n"},
    {ERROR_INSUFFICIENT_BUFFER, u"The data area passed to a system call is too small.\r\n"},
    {ERROR_INVALID_NAME, u"The filename, directory name, or volume label syntax is incorrect.\r\n"},
    {ERROR_MOD_NOT_FOUND, u"The specified module could not be found.\r\n"},
    {ERROR_PROC_NOT_FOUND, u"The specified procedure could not be found.\r\n"},
    {ERROR_DIR_NOT_EMPTY, u"The directory is not empty.\r\n"},
    {ERROR_ALREADY_EXISTS, u"Cannot create a file when that file already exists.\r\n"},
    {ERROR_FILENAME_EXCED_RANGE, u"The filename or extension is too long.\r\n"},
    {ERROR_FILE_TOO_LARGE, u"The file size exceeds the limit allowed and cannot be saved.\r\n"},
    {ERROR_MR_MID_NOT_FOUND,
     u"The system cannot find message text for message number 0x%1 in the message file for %2.\r\n"},
    {ERROR_IO_DEVICE, u"The request could not be performed because of an I/O device error.\r\n"},
    {ERROR_CANT_ACCESS_FILE, u"The file cannot be accessed by the system.\r\n"},
    {ERROR_CANT_RESOLVE_FILENAME, u"The name of the file cannot be resolved by the system.\r\n"},
    {ERROR_SHARE_MAPS_STREAM_NAMES,
     u"This share's mount cannot open its named streams (it maps ':' in names, or gives a stream its "
     u"file's inode number); mount the share with -o nomapposix,noserverino.\r\n"},
};

// Gives a pointer into the static table, so the caller neither copies nor frees it. Null means
// that the code has no entry.
const std::u16string_view* FindSystemMessage(DWORD code)
{
    for (const auto& message : SystemMessages)
        if (message.code == code)
            return &message.text;
    return nullptr;
}

// FORMAT_MESSAGE_MAX_WIDTH_MASK asks for the text without its line breaks.
std::u16string_view ApplyWidth(std::u16string_view text, DWORD flags)
{
    // The mask covers several bits and all must be set; a smaller width leaves the text as it is.
    // "Access is denied." with its line break goes from 19 units to 17.
    if ((flags & FORMAT_MESSAGE_MAX_WIDTH_MASK) == FORMAT_MESSAGE_MAX_WIDTH_MASK && text.ends_with(u"\r\n"))
        text.remove_suffix(2);
    return text;
}

// In this mode `lpBuffer` is really the address of the caller's pointer, which receives the new
// block. The caller owns the block and releases it with LocalFree.
DWORD StoreAllocated(std::u16string_view text, LPWSTR lpBuffer, DWORD nSize)
{
    // `nSize` is a minimum here, not a limit. For a text of 19 units, 0 allocates 20 and 256
    // allocates 256.
    const std::size_t units = std::max<std::size_t>(text.size() + 1, nSize);
    // The zeroed memory supplies the terminating NUL, so only the text itself has to be copied. It
    // must come from the malloc family because LocalFree calls free.
    auto* copy = static_cast<WCHAR*>(std::calloc(units, sizeof(WCHAR)));
    // The caller's pointer is left unchanged on this failure.
    if (!copy)
        return platform::posix::Fail(ERROR_NOT_ENOUGH_MEMORY, DWORD{0});
    std::memcpy(copy, text.data(), text.size() * sizeof(WCHAR));
    *reinterpret_cast<LPWSTR*>(lpBuffer) = copy;
    // The length returned excludes the NUL, as it does in StoreInBuffer, so 0 is left to mean
    // failure.
    return static_cast<DWORD>(text.size());
}

DWORD StoreInBuffer(std::u16string_view text, LPWSTR lpBuffer, DWORD nSize)
{
    // The NUL needs room too: a text of 19 units fails with `nSize` 19 and fits with 20. Nothing
    // is written on failure.
    if (text.size() + 1 > nSize)
        return platform::posix::Fail(ERROR_INSUFFICIENT_BUFFER, DWORD{0});
    std::memcpy(lpBuffer, text.data(), text.size() * sizeof(WCHAR));
    // Written explicitly, because a view shortened by ApplyWidth is followed by its line break and
    // not by a NUL.
    lpBuffer[text.size()] = 0;
    return static_cast<DWORD>(text.size());
}

} // namespace

DWORD FormatMessageW(DWORD dwFlags, LPCVOID, DWORD dwMessageId, DWORD, LPWSTR lpBuffer, DWORD nSize,
                     va_list*)
{
    using platform::posix::Fail;
    // Only the system table can be asked, so a string or module source is refused even alongside
    // FORMAT_MESSAGE_FROM_SYSTEM. The language and the argument list are ignored.
    if (!(dwFlags & FORMAT_MESSAGE_FROM_SYSTEM) || (dwFlags & (FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_FROM_HMODULE))
        || !lpBuffer)
        return Fail(ERROR_INVALID_PARAMETER, DWORD{0});
    const auto* found = FindSystemMessage(dwMessageId);
    if (!found)
        return Fail(ERROR_MR_MID_NOT_FOUND, DWORD{0});
    // The only texts with inserts have no arguments to fill them from.
    if (!(dwFlags & FORMAT_MESSAGE_IGNORE_INSERTS) && found->find(u'%') != std::u16string_view::npos)
        return Fail(ERROR_INVALID_PARAMETER, DWORD{0});
    // The width is applied before the text is stored, so both the size check and the returned
    // length count the shortened text.
    const auto text = ApplyWidth(*found, dwFlags);
    // The flag decides how `lpBuffer` is understood: as the address of a pointer, or as the buffer
    // itself.
    if (dwFlags & FORMAT_MESSAGE_ALLOCATE_BUFFER)
        return StoreAllocated(text, lpBuffer, nSize);
    return StoreInBuffer(text, lpBuffer, nSize);
}

// Pairs with the calloc in StoreAllocated. Freeing null does nothing, and the null result is how
// Windows reports success.
HLOCAL LocalFree(HLOCAL hMem)
{
    std::free(hMem);
    return nullptr;
}
