// AppleDouble headers as a Samba server with vfs_fruit writes them, and
// crafted ones around every bound: what the parser reads, which the
// server's own rules take, and the AFP_AfpInfo bytes built from them. The
// accepted and refused cases are those the server itself was seen to take
// and refuse (tests/samba/mac_share_test.cpp asks it for the common ones).
#include "platform/posix/volumes/apple_double.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace ad = platform::posix::appledouble;

// Writes the value big-endian: 0x00010000 at offset 4 becomes 00 01 00 00 in bytes 4 to 7. The
// string grows with zeros when it is too short to hold the four bytes.
void Put32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    if (bytes.size() < at + 4)
        bytes.resize(at + 4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (24 - 8 * i));
}

// A header with the given table; the bytes after it are zeros up to `size`.
std::string Header(const std::vector<ad::Entry>& entries, std::size_t size)
{
    // The size is a minimum, since the table is kept whole even when it is longer. A test that
    // wants fewer bytes than the table has to cut the result itself.
    std::string bytes(std::max(size, ad::HeaderSize + ad::EntrySize * entries.size()), '\0');
    Put32(bytes, 0, ad::Magic);
    Put32(bytes, 4, ad::Version);
    // The entry count is a big-endian 16-bit number directly before the table; bytes 8 to 23 stay
    // zero.
    bytes[24] = static_cast<char>(entries.size() >> 8);
    bytes[25] = static_cast<char>(entries.size() & 0xFF);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::size_t at = ad::HeaderSize + i * ad::EntrySize;
        Put32(bytes, at, entries[i].id);
        Put32(bytes, at + 4, entries[i].offset);
        Put32(bytes, at + 8, entries[i].length);
    }
    return bytes;
}

// The length is passed because the text holds zero bytes: without it the string would end after
// its ninth byte.
const std::string FinderBytes("TEXTttxt\x01\x00\x00\x00\x00\x00\x00\x00" "\x00\x00\x00\x00\x00\x00\x00\x00"
                              "\x00\x00\x00\x00\x00\x00\x00\x01",
                              32);

// The server's own metadata attribute: 402 bytes, eight entries.
std::vector<ad::Entry> ServerMetadataTable()
{
    // Table order is not file order: the Finder info comes third here but its data comes first, at
    // 122, right behind the table (26 + 8 * 12). The empty comment at 154 has 200 bytes of room
    // before the dates at 354. MetadataTheServerReadsAndRefuses changes entries by index, so this
    // order must stay.
    return {{ad::Comment, 154, 0},        {ad::FileDates, 354, 16},     {ad::FinderInfoId, 122, 32},
            {ad::AfpFileInfo, 370, 4},    {ad::NetatalkDevice, 374, 0}, {ad::NetatalkInode, 382, 0},
            {ad::NetatalkSync, 390, 0},   {ad::NetatalkServer, 398, 0}};
}

std::string Metadata(const std::vector<ad::Entry>& table, std::size_t size = 402)
{
    std::string bytes = Header(table, size);
    // The Finder bytes go in only where all 32 fit. At offset 390 of 402 they would end at 422,
    // and replace would lengthen the string, so the bytes stay as they are.
    for (const auto& entry : table)
        if (entry.id == ad::FinderInfoId && entry.offset + 32 <= bytes.size())
            bytes.replace(entry.offset, 32, FinderBytes);
    return bytes;
}

TEST(AppleDouble, ParsesTheTableAsWritten)
{
    // The fork is listed first although its data lies behind the Finder info, so the comparison
    // below also shows that Parse keeps table order and does not sort by offset.
    const std::string bytes = Header({{ad::ResourceFork, 82, 300}, {ad::FinderInfoId, 50, 32}}, 382);
    const auto parsed = ad::Parse(bytes);
    ASSERT_EQ(parsed.fault, ad::Fault::None);
    EXPECT_EQ(parsed.header.entries,
              (std::vector<ad::Entry>{{ad::ResourceFork, 82, 300}, {ad::FinderInfoId, 50, 32}}));
}

TEST(AppleDouble, RefusesWhatIsNoHeader)
{
    std::string badMagic = Header({}, 26);
    badMagic[3] = 0x08;
    std::string versionOne = Header({}, 26);
    Put32(versionOne, 4, 0x00010000);
    // Two entries end at 26 + 2 * 12 = 50, so 50 bytes is the shortest header that holds them
    // both.
    std::string cutShort = Header({{ad::FinderInfoId, 50, 32}, {ad::ResourceFork, 82, 0}}, 50);
    cutShort.resize(49); // the second entry's last byte missing
    std::string manyEntries = Header({}, 26);
    manyEntries[24] = '\xFF';
    manyEntries[25] = '\xFF'; // 65,535 entries promised, none there

    const struct {
        const char* what;
        std::string bytes;
        ad::Fault fault;
    } cases[] = {
        {"empty", "", ad::Fault::Short},
        {"25 bytes", Header({}, 26).substr(0, 25), ad::Fault::Short},
        {"magic", badMagic, ad::Fault::BadMagic},
        {"version 1", versionOne, ad::Fault::BadVersion},
        {"table cut short", cutShort, ad::Fault::TableCutShort},
        {"count beyond the bytes", manyEntries, ad::Fault::TableCutShort},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto parsed = ad::Parse(c.bytes);
        EXPECT_EQ(parsed.fault, c.fault);
        // A fault must leave no entries behind, even for the table cut short, whose first entry is
        // complete.
        EXPECT_TRUE(parsed.header.entries.empty());
    }
}

TEST(AppleDouble, BoundsOfAnEntry)
{
    // An entry may end exactly at the size: 82 + 300 = 382 fits, and one byte more does not.
    EXPECT_TRUE(ad::Inside({ad::ResourceFork, 82, 300}, 382));
    EXPECT_FALSE(ad::Inside({ad::ResourceFork, 82, 301}, 382));
    EXPECT_FALSE(ad::Inside({ad::ResourceFork, 0xFFFFFFFF, 0xFFFFFFFF}, 382)); // no 32-bit wrap
    // Clamping keeps what lies before the end, 382 - 82 = 300. An entry that starts exactly at the
    // end has 0 bytes left, which is still an answer; one that starts beyond it gives nullopt,
    // even with length 0.
    EXPECT_EQ(ad::Clamped({ad::ResourceFork, 82, 400}, 382), 300u);
    EXPECT_EQ(ad::Clamped({ad::ResourceFork, 382, 10}, 382), 0u);
    EXPECT_EQ(ad::Clamped({ad::ResourceFork, 383, 0}, 382), std::nullopt);
}

TEST(AppleDouble, TheServersMetadataGivesItsFinderInfo)
{
    const auto info = ad::NetatalkFinderInfo(Metadata(ServerMetadataTable()));
    ASSERT_TRUE(info);
    EXPECT_EQ(std::string(info->data(), info->size()), FinderBytes);
}

// Each a change to the server's own table, and whether the server still
// reads the Finder info.
TEST(AppleDouble, MetadataTheServerReadsAndRefuses)
{
    using Change = std::function<void(std::vector<ad::Entry>&, std::size_t&)>;
    // Indexes follow ServerMetadataTable: 0 comment, 1 dates, 2 Finder info, 3 AFP file info, 4 to
    // 7 Netatalk's own. The pairs mark the limits: a comment or a Netatalk entry may be shorter
    // than its maximum (200 and 8), the Finder info may be longer than 32, but the dates must be
    // exactly 16. The repeated id replaces the dates, so the count is still eight and cannot be
    // the reason for the refusal.
    const struct {
        const char* what;
        Change change;
        bool read;
    } cases[] = {
        {"as written", [](auto&, auto&) {}, true},
        {"entries in another order", [](auto& t, auto&) { std::swap(t[0], t[2]); }, true},
        {"Finder info moved", [](auto& t, auto&) { t[2].offset = 200; }, true},
        {"Finder info of 40 bytes", [](auto& t, auto&) { t[2].length = 40; }, true},
        {"comment of 200 bytes", [](auto& t, auto&) { t[0].length = 200; }, true},
        {"Netatalk's own of 8 bytes", [](auto& t, auto&) { t[4].length = 8; }, true},
        {"401 bytes", [](auto&, auto& size) { size = 401; }, false},
        {"403 bytes", [](auto&, auto& size) { size = 403; }, false},
        {"Finder info of 31 bytes", [](auto& t, auto&) { t[2].length = 31; }, false},
        {"Finder info past the end", [](auto& t, auto&) { t[2].offset = 390; }, false},
        {"dates of 15 bytes", [](auto& t, auto&) { t[1].length = 15; }, false},
        {"dates of 17 bytes", [](auto& t, auto&) { t[1].length = 17; }, false},
        {"AFP file info of 5 bytes", [](auto& t, auto&) { t[3].length = 5; }, false},
        {"comment of 201 bytes", [](auto& t, auto&) { t[0].length = 201; }, false},
        {"Netatalk's own of 9 bytes", [](auto& t, auto&) { t[4].length = 9; }, false},
        {"an empty entry past the end", [](auto& t, auto&) { t[7].offset = 500; }, false},
        {"an id it does not keep", [](auto& t, auto&) { t[3].id = 3; }, false},
        {"an id twice", [](auto& t, auto&) { t[1] = {ad::Comment, 154, 0}; }, false},
        {"seven entries", [](auto& t, auto&) { t.pop_back(); }, false},
        {"no Finder info", [](auto& t, auto&) { t[2].id = 0x80000001; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh table for each case, because the change edits it in place.
        auto table = ServerMetadataTable();
        std::size_t size = 402;
        c.change(table, size);
        std::string bytes = Metadata(table, std::max<std::size_t>(size, 122));
        // Sets the exact total the case asks for, as the size handed to Metadata is just a
        // minimum.
        bytes.resize(size);
        EXPECT_EQ(ad::NetatalkFinderInfo(bytes).has_value(), c.read);
    }
}

TEST(AppleDouble, SidecarResourceAsTheServerReadsIt)
{
    // A range is the fork's offset and the length left in the file: 300 - 82 = 218 when the file
    // is cut short. A length past the end is clamped as long as offset plus length fits in 32
    // bits; 82 + 0xFFFFFFFF does not, so it is refused. The Finder info must be 32 bytes at offset
    // 50. In the 40-byte case the fork starts at 90, just behind it, so the refusal is not due to
    // an overlap. The third-entry case is also laid out without overlaps.
    const struct {
        const char* what;
        std::vector<ad::Entry> table;
        std::uint64_t fileSize;
        std::optional<ad::ResourceRange> range;
    } cases[] = {
        {"the server's own", {{ad::ResourceFork, 82, 300}, {ad::FinderInfoId, 50, 32}}, 382, {{82, 300}}},
        {"Finder info first", {{ad::FinderInfoId, 50, 32}, {ad::ResourceFork, 82, 300}}, 382, {{82, 300}}},
        {"bytes after the fork", {{ad::ResourceFork, 82, 300}, {ad::FinderInfoId, 50, 32}}, 386, {{82, 300}}},
        {"file cut short", {{ad::ResourceFork, 82, 300}, {ad::FinderInfoId, 50, 32}}, 300, {{82, 218}}},
        {"length past the end", {{ad::ResourceFork, 82, 400}, {ad::FinderInfoId, 50, 32}}, 382, {{82, 300}}},
        {"end at 2^32 - 1", {{ad::ResourceFork, 82, 0xFFFFFFFF - 82}, {ad::FinderInfoId, 50, 32}}, 382, {{82, 300}}},
        {"fork after a gap", {{ad::ResourceFork, 200, 100}, {ad::FinderInfoId, 50, 32}}, 382, {{200, 100}}},
        {"empty fork", {{ad::ResourceFork, 82, 0}, {ad::FinderInfoId, 50, 32}}, 82, {{82, 0}}},
        {"fork at the very end", {{ad::ResourceFork, 382, 10}, {ad::FinderInfoId, 50, 32}}, 382, {{382, 0}}},
        {"end past 2^32", {{ad::ResourceFork, 82, 0xFFFFFFFF}, {ad::FinderInfoId, 50, 32}}, 382, std::nullopt},
        {"fork past the end", {{ad::ResourceFork, 2000, 300}, {ad::FinderInfoId, 50, 32}}, 382, std::nullopt},
        {"fork inside the Finder info", {{ad::ResourceFork, 60, 10}, {ad::FinderInfoId, 50, 32}}, 382, std::nullopt},
        {"Finder info moved", {{ad::ResourceFork, 92, 10}, {ad::FinderInfoId, 60, 32}}, 382, std::nullopt},
        {"Finder info of 40 bytes", {{ad::ResourceFork, 90, 10}, {ad::FinderInfoId, 50, 40}}, 382, std::nullopt},
        {"Finder info of 31 bytes", {{ad::ResourceFork, 82, 10}, {ad::FinderInfoId, 50, 31}}, 382, std::nullopt},
        {"Finder info past the end", {{ad::ResourceFork, 82, 0}, {ad::FinderInfoId, 50, 32}}, 60, std::nullopt},
        {"fork alone", {{ad::ResourceFork, 82, 300}}, 382, std::nullopt},
        {"a third entry", {{ad::ResourceFork, 94, 300}, {ad::FinderInfoId, 62, 32}, {3, 394, 4}}, 398, std::nullopt},
        {"two forks", {{ad::ResourceFork, 82, 300}, {ad::ResourceFork, 82, 300}}, 382, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The parser gets at most the first 82 bytes, the table and the Finder info of a two-entry
        // sidecar, and fewer if the file is shorter. The fork's data is not among them, so its
        // length can be checked against fileSize alone.
        const std::string head = Header(c.table, 82).substr(0, std::min<std::uint64_t>(82, c.fileSize));
        EXPECT_EQ(ad::SidecarResource(head, c.fileSize), c.range);
    }
}

TEST(AppleDouble, AfpInfoIsTheServersSixtyBytes)
{
    ad::FinderInfo info{};
    std::copy(FinderBytes.begin(), FinderBytes.end(), info.begin());
    // 16 bytes of prefix, 32 of Finder info and 12 zeros make 60. The explicit 16 keeps the zero
    // bytes, as the literal would otherwise end after "AFP".
    const std::string expected = std::string("AFP\0\0\0\1\0\0\0\0\0\x80\0\0\0", 16) + FinderBytes + std::string(12, '\0');
    EXPECT_EQ(ad::AfpInfoBytes(info), expected);
    EXPECT_EQ(ad::AfpInfoBytes(info).size(), ad::AfpInfoSize);
}

TEST(AppleDouble, AllZeroFinderInfoIsNotShown)
{
    ad::FinderInfo info{};
    EXPECT_FALSE(ad::FinderInfoShown(info));
    info[31] = 1; // the extended part alone
    EXPECT_TRUE(ad::FinderInfoShown(info));
    // Cleared again so that the first byte is tested without the last one still set; a single
    // nonzero byte at either end is enough.
    info = {};
    info[0] = 'T';
    EXPECT_TRUE(ad::FinderInfoShown(info));
}

} // namespace
