/*
 * Fills a file and a folder with sample streams, each through its own TFileStream on a path such
 * as velmora.txt:ZZZ, which NTFS takes as stream ZZZ of velmora.txt. Text passes through
 * TestTextBytes first; the binary stream is written raw, block by block.
 */
#include "app/testdata.h"

#include <array>

#include "platform/runtime/directories.h"
#include "platform/runtime/filestream.h"

namespace app {

namespace {

constexpr int BinaryBlocks = 1000;
constexpr std::size_t BinaryBlockSize = 1000;

void WriteText(const std::u16string& path, const std::u16string& text)
{
    const std::string bytes = TestTextBytes(text);
    runtime::TFileStream stream(path, runtime::TFileMode::Create);
    stream.WriteBuffer(bytes.data(), static_cast<DWORD>(bytes.size()));
}

// Block k (1 to 1000) holds 1000 bytes of value k mod 256.
void WriteBinary(const std::u16string& path)
{
    runtime::TFileStream stream(path, runtime::TFileMode::Create);
    std::array<unsigned char, BinaryBlockSize> block{};
    for (int k = 1; k <= BinaryBlocks; ++k) {
        block.fill(static_cast<unsigned char>(k % 256));
        stream.WriteBuffer(block.data(), static_cast<DWORD>(block.size()));
    }
}

} // namespace

std::string TestTextBytes(const std::u16string& text)
{
    std::string bytes;
    bytes.reserve((text.size() + 1) * 2);
    // The mark goes through the same split as the text, low byte first: U+FEFF becomes FF FE, A
    // becomes 41 00, and an empty text still gives two bytes.
    for (const char16_t unit : u"\xFEFF" + text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

void WriteTestDataSet()
{
    const std::u16string file(TestFileName);
    const std::u16string folder(TestFolderName);
    WriteText(file, u"ABCDEFG");
    WriteText(file + u":ZZZ", std::u16string(17, u'Z'));
    WriteBinary(file + u":binary");
    WriteText(file + u":雲海石灯", u"古池や蛙飛込む水の音");
    // The folder has to exist before a stream on it can be opened.
    runtime::ForceDirectories(folder);
    WriteText(folder + u":ADS on Folder", u"ADS on Folder Data");
}

} // namespace app
