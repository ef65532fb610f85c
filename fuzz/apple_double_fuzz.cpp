// The AppleDouble parser over arbitrary bytes: it never reads outside them,
// gives the table exactly as the bytes state it, and the server's rules it
// applies give only Finder info that stands inside the value and resource
// ranges that stand inside the file. The sidecar rule is asked with the
// input as a whole file, and as the head of a file whose size its last 8
// bytes give.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "platform/posix/volumes/apple_double.h"

namespace ad = platform::posix::appledouble;

namespace {

std::uint32_t At32(std::string_view bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

void CheckTable(std::string_view bytes)
{
    const auto parsed = ad::Parse(bytes);
    if (parsed.fault != ad::Fault::None) {
        FUZZ_CHECK(parsed.header.entries.empty());
        return;
    }
    const auto& entries = parsed.header.entries;
    FUZZ_CHECK(ad::HeaderSize + entries.size() * ad::EntrySize <= bytes.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::size_t at = ad::HeaderSize + i * ad::EntrySize;
        FUZZ_CHECK(entries[i].id == At32(bytes, at));
        FUZZ_CHECK(entries[i].offset == At32(bytes, at + 4));
        FUZZ_CHECK(entries[i].length == At32(bytes, at + 8));
    }
}

void CheckMetadata(std::string_view bytes)
{
    const auto info = ad::NetatalkFinderInfo(bytes);
    if (!info)
        return;
    FUZZ_CHECK(bytes.size() == 402);
    bool found = false;
    for (const auto& entry : ad::Parse(bytes).header.entries)
        if (entry.id == ad::FinderInfoId && ad::Inside(entry, bytes.size()))
            found = found || std::memcmp(bytes.data() + entry.offset, info->data(), info->size()) == 0;
    FUZZ_CHECK(found);
    const std::string afpInfo = ad::AfpInfoBytes(*info);
    FUZZ_CHECK(afpInfo.size() == ad::AfpInfoSize);
    FUZZ_CHECK(std::memcmp(afpInfo.data() + 16, info->data(), info->size()) == 0);
}

void CheckSidecar(std::string_view bytes, std::uint64_t fileSize)
{
    const auto range = ad::SidecarResource(bytes, fileSize);
    if (!range)
        return;
    FUZZ_CHECK(range->offset >= ad::HeaderSize + 2 * ad::EntrySize + 32);
    FUZZ_CHECK(range->offset + range->length <= fileSize);
    FUZZ_CHECK(range->offset + range->length <= 0xFFFFFFFFu);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckTable(bytes);
    CheckMetadata(bytes);
    CheckSidecar(bytes, bytes.size());
    if (bytes.size() >= 8) {
        std::uint64_t fileSize = 0;
        for (std::size_t i = bytes.size() - 8; i < bytes.size(); ++i)
            fileSize = (fileSize << 8) | static_cast<unsigned char>(bytes[i]);
        CheckSidecar(bytes, fileSize >> 24); // up to 1 TiB
    }
    return 0;
}
