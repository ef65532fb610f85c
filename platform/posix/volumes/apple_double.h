// AppleDouble (RFC 1740), the format a Samba server with vfs_fruit keeps a
// Mac client's Finder info and resource fork in: a header (magic
// 0x00051607, version 0x00020000, 16 bytes of filler, a count of entries)
// and a table of entries (id, offset, length: big-endian 32-bit), each
// naming a range of the bytes that follow. Bytes in, facts out: no I/O.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::posix::appledouble {

inline constexpr std::uint32_t Magic = 0x00051607;
inline constexpr std::uint32_t Version = 0x00020000;
inline constexpr std::size_t HeaderSize = 26; // magic, version, filler, count
inline constexpr std::size_t EntrySize = 12;  // id, offset, length

// Entry ids of RFC 1740, and the four Netatalk keeps of its own (their
// high bit set: "DEV", "INO", "SYN", "SV~").
enum EntryId : std::uint32_t {
    ResourceFork = 2,
    Comment = 4,
    FileDates = 8,
    FinderInfoId = 9,
    AfpFileInfo = 14,
    NetatalkDevice = 0x80444556,
    NetatalkInode = 0x80494E4F,
    NetatalkSync = 0x8053594E,
    NetatalkServer = 0x8053567E,
};

struct Entry {
    std::uint32_t id = 0;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    bool operator==(const Entry&) const = default;
};

struct Header {
    std::vector<Entry> entries; // in the table's order
};

// Why bytes are no AppleDouble header.
enum class Fault {
    None,
    Short,          // fewer bytes than the header
    BadMagic,
    BadVersion,
    TableCutShort,  // the entry table runs past the bytes given
};

struct Parsed {
    Fault fault = Fault::None;
    Header header;
};

// Reads the header and entry table at the start of `head` (a whole value,
// or the first bytes of a file). The entries are as the table states them;
// whether each lies inside the data is for the caller (Inside, Clamped).
Parsed Parse(std::string_view head);

// Whether the entry's whole range lies within `size` bytes.
bool Inside(const Entry& entry, std::uint64_t size);

// The entry's length cut to what `size` bytes hold past its offset, or
// none when its offset lies beyond them.
std::optional<std::uint64_t> Clamped(const Entry& entry, std::uint64_t size);

using FinderInfo = std::array<char, 32>;

// The Finder info of the attribute "user.org.netatalk.Metadata", as the
// server reads it: exactly its own layout (402 bytes, eight entries, each
// id once and inside the value, comment up to 200 bytes, dates 16, Finder
// info at least 32, AFP file info 4, Netatalk's own up to 8), else none.
std::optional<FinderInfo> NetatalkFinderInfo(std::string_view value);

// Where an AppleDouble file "._name" keeps its resource fork, as the server
// reads it: two entries, Finder info (32 bytes right after the table) and
// the resource fork after it, whose length is cut to what the file holds
// and whose end stays within 32 bits; else none.
struct ResourceRange {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    bool operator==(const ResourceRange&) const = default;
};
std::optional<ResourceRange> SidecarResource(std::string_view head, std::uint64_t fileSize);

// The 60 bytes the server serves as the stream AFP_AfpInfo for Finder info
// it keeps in an AppleDouble header: "AFP\0", version 00 00 01 00, four
// reserved bytes, backup time 0x80000000 (never), the Finder info, and
// twelve bytes of zeros where ProDOS info and padding stand.
std::string AfpInfoBytes(const FinderInfo& finderInfo);
inline constexpr std::size_t AfpInfoSize = 60;

// Whether the server lists AFP_AfpInfo for this Finder info: not when all
// its bytes are zero.
bool FinderInfoShown(const FinderInfo& finderInfo);

} // namespace platform::posix::appledouble
