/*
 * Supplies the bytes, stream listings and expected report texts that the fault tests compare
 * against. ListAll runs one enumeration and keeps its closing error, and ListedSize searches that
 * result. The walk is chosen through a global flag, so listings must not overlap.
 */
#include "tests/faults/fault_support.h"

#include "platform/runtime/syserror.h"
#include "streams/ADSUtils.h"
#include "streams/Kernel32.h"

namespace faults {

std::string Pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    // Byte 4096 is (7 + 4096) % 251 = 87 while byte 0 is 0, so equal offsets in neighbouring
    // blocks differ.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i / 4096 * 7 + i) % 251);
    return bytes;
}

void PrintTo(const Listed& stream, std::ostream* out)
{
    *out << "{\"";
    for (char16_t c : stream.name) {
        if (c < 0x20 || c > 0x7E)
            *out << "\\u" << std::hex << static_cast<unsigned>(c) << std::dec;
        else
            *out << static_cast<char>(c);
    }
    *out << "\", " << stream.size << "}";
}

Listing ListAll(const std::u16string& item, bool backupWalk)
{
    // Bound once, as the program does at start-up.
    static const bool bound = (ads::BindStreamFunctions(), true);
    (void)bound;
    ads::ForceBackupRead = backupWalk;
    ads::TFindStreamData data;
    Listing listing;
    for (bool more = ads::AdsFindFirst(item, data); more; more = ads::AdsFindNext(data))
        listing.streams.push_back({data.Name, data.Size});
    // Read before AdsFindClose, whose own calls could replace it.
    listing.lastError = GetLastError();
    ads::AdsFindClose(data);
    ads::ForceBackupRead = false;
    return listing;
}

std::int64_t ListedSize(const std::filesystem::path& item, const std::u16string& streamName, bool backupWalk)
{
    for (const auto& stream : ListAll(U16(item), backupWalk).streams) {
        if (stream.name == streamName)
            return stream.size;
    }
    // Distinct from 0, the size of an empty stream.
    return -1;
}

std::string SystemText(DWORD code) { return platform::ToUtf8(runtime::SysErrorMessage(code)); }

std::string PartialFileNote(std::int64_t written, std::int64_t size, const std::filesystem::path& destination)
{
    // The leading period ends the system's text, which comes without one.
    return ". " + std::to_string(written) + " of " + std::to_string(size) +
           " bytes were written; the partial file is left at \"" + destination.string() + "\".";
}

} // namespace faults
