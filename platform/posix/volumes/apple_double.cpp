/*
 * Decodes AppleDouble bytes into the Finder info or the resource fork range they hold.
 * NetatalkFinderInfo and SidecarResource both start with Parse, which copies the entry table out
 * as stated, and then apply the layout rules of their own format before any offset is used. A
 * layout that breaks a rule gives nullopt, with no partial result. AfpInfoBytes and
 * FinderInfoShown work on Finder info already extracted. Nothing here keeps state between calls.
 */
#include "platform/posix/volumes/apple_double.h"

#include <algorithm>

namespace platform::posix::appledouble {

namespace {

constexpr std::size_t NetatalkMetadataSize = 402;
constexpr std::size_t NetatalkEntries = 8;
constexpr std::size_t SidecarEntries = 2;
constexpr std::size_t FinderInfoSize = 32;
constexpr std::uint64_t Limit32 = 0xFFFFFFFFu;

// The caller must have checked that four bytes exist at `at`, since indexing a string_view checks
// nothing. The cast to unsigned char keeps a byte of 0x80 or more from sign-extending over the
// higher bits; 00 05 16 07 gives 0x00051607.
std::uint32_t BigEndian32(std::string_view bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

std::uint16_t BigEndian16(std::string_view bytes, std::size_t at)
{
    return static_cast<std::uint16_t>((static_cast<unsigned char>(bytes[at]) << 8)
                                      | static_cast<unsigned char>(bytes[at + 1]));
}

// The longest an entry of the server's metadata may be (at least, for the
// Finder info), by id; none for an id it does not keep there.
struct LengthRule {
    std::uint32_t id;
    // Both bounds are inclusive, so equal ones demand an exact length, as the 16 and 16 of
    // FileDates do.
    std::uint32_t least;
    std::uint32_t most;
};
constexpr std::array<LengthRule, NetatalkEntries> MetadataRules{{
    {Comment, 0, 200},
    {FileDates, 16, 16},
    {FinderInfoId, FinderInfoSize, 0xFFFFFFFFu},
    {AfpFileInfo, 4, 4},
    {NetatalkDevice, 0, 8},
    {NetatalkInode, 0, 8},
    {NetatalkSync, 0, 8},
    {NetatalkServer, 0, 8},
}};

// The first match in table order; the pointer refers into the header's vector and must not outlive
// it.
const Entry* Find(const Header& header, std::uint32_t id)
{
    const auto found = std::find_if(header.entries.begin(), header.entries.end(),
                                    [id](const Entry& entry) { return entry.id == id; });
    return found == header.entries.end() ? nullptr : &*found;
}

std::size_t Count(const Header& header, std::uint32_t id)
{
    return static_cast<std::size_t>(std::count_if(header.entries.begin(), header.entries.end(),
                                                  [id](const Entry& entry) { return entry.id == id; }));
}

bool MetadataEntryFits(const Entry& entry, std::size_t size)
{
    const auto rule = std::find_if(MetadataRules.begin(), MetadataRules.end(),
                                   [&](const LengthRule& r) { return r.id == entry.id; });
    return rule != MetadataRules.end() && entry.length >= rule->least && entry.length <= rule->most
        && Inside(entry, size);
}

} // namespace

Parsed Parse(std::string_view head)
{
    Parsed parsed;
    if (head.size() < HeaderSize) {
        parsed.fault = Fault::Short;
        return parsed;
    }
    if (BigEndian32(head, 0) != Magic) {
        parsed.fault = Fault::BadMagic;
        return parsed;
    }
    if (BigEndian32(head, 4) != Version) {
        parsed.fault = Fault::BadVersion;
        return parsed;
    }
    const std::size_t count = BigEndian16(head, 24);
    // The size check above keeps the subtraction from wrapping. Division drops a partial entry: 50
    // bytes hold (50 - 26) / 12 = 2 entries, 49 bytes only 1. Passing this keeps each read in the
    // loop below within `head`.
    if ((head.size() - HeaderSize) / EntrySize < count) {
        parsed.fault = Fault::TableCutShort;
        return parsed;
    }
    parsed.header.entries.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = HeaderSize + i * EntrySize;
        parsed.header.entries.push_back({BigEndian32(head, at), BigEndian32(head, at + 4), BigEndian32(head, at + 8)});
    }
    return parsed;
}

bool Inside(const Entry& entry, std::uint64_t size)
{
    // Widened before adding: in 32 bits, offset 0xFFFFFFFF plus length 2 would wrap to 1 and seem
    // to fit.
    return std::uint64_t{entry.offset} + entry.length <= size;
}

std::optional<std::uint64_t> Clamped(const Entry& entry, std::uint64_t size)
{
    // Tested first because the unsigned subtraction below would wrap. An offset equal to the size
    // passes and gives length 0, not none.
    if (entry.offset > size)
        return std::nullopt;
    return std::min<std::uint64_t>(entry.length, size - entry.offset);
}

std::optional<FinderInfo> NetatalkFinderInfo(std::string_view value)
{
    if (value.size() != NetatalkMetadataSize)
        return std::nullopt;
    const Parsed parsed = Parse(value);
    if (parsed.fault != Fault::None)
        return std::nullopt;
    // Each id the server keeps there once, and no other: its eight entries.
    for (const LengthRule& rule : MetadataRules)
        if (Count(parsed.header, rule.id) != 1)
            return std::nullopt;
    // An id without a rule fails here, which together with the counts above rules out a ninth
    // entry.
    for (const Entry& entry : parsed.header.entries)
        if (!MetadataEntryFits(entry, value.size()))
            return std::nullopt;
    // Cannot be null, as the id was counted exactly once.
    const Entry* finder = Find(parsed.header, FinderInfoId);
    FinderInfo info{};
    // The rule's minimum of 32 and the Inside check keep this copy within the value; a longer
    // entry gives only its first 32 bytes.
    std::copy_n(value.data() + finder->offset, FinderInfoSize, info.begin());
    return info;
}

std::optional<ResourceRange> SidecarResource(std::string_view head, std::uint64_t fileSize)
{
    const Parsed parsed = Parse(head);
    // With exactly two entries, finding both ids below also proves that neither is repeated.
    if (parsed.fault != Fault::None || parsed.header.entries.size() != SidecarEntries)
        return std::nullopt;
    const Entry* finder = Find(parsed.header, FinderInfoId);
    const Entry* resource = Find(parsed.header, ResourceFork);
    if (!finder || !resource)
        return std::nullopt;
    // 26 + 2 * 12 = 50, so the resource fork may start at 82 at the earliest.
    const std::uint64_t finderAt = HeaderSize + SidecarEntries * EntrySize;
    if (finder->offset != finderAt || finder->length != FinderInfoSize || !Inside(*finder, fileSize))
        return std::nullopt;
    if (resource->offset < finderAt + FinderInfoSize || std::uint64_t{resource->offset} + resource->length > Limit32)
        return std::nullopt;
    // Measured against the whole file, as `head` need only reach past the table. With offset 82,
    // length 1000 and a 500-byte file, 418 bytes remain; an offset past the end gives none.
    const auto length = Clamped(*resource, fileSize);
    if (!length)
        return std::nullopt;
    return ResourceRange{resource->offset, *length};
}

std::string AfpInfoBytes(const FinderInfo& finderInfo)
{
    // The explicit 16 is needed because the literal holds NULs, and a plain conversion would stop
    // after "AFP". The total is 16 + 32 + 12 = 60 bytes.
    std::string bytes("AFP\0\0\0\1\0\0\0\0\0\x80\0\0\0", 16);
    bytes.append(finderInfo.data(), finderInfo.size());
    bytes.append(12, '\0');
    return bytes;
}

bool FinderInfoShown(const FinderInfo& finderInfo)
{
    return std::any_of(finderInfo.begin(), finderInfo.end(), [](char byte) { return byte != '\0'; });
}

} // namespace platform::posix::appledouble
