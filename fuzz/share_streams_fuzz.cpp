// The stand-in's reading of a share server's FILE_STREAM_INFORMATION over
// arbitrary answers: it never reads outside the answer, ends, and gives
// only named data streams a listing can show, each named in the answer.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "platform/posix/volumes/share_streams.h"
#include "platform/wide.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view answer(reinterpret_cast<const char*>(data), size);
    const auto streams = platform::posix::ParseFileStreamInformation(answer);
    // Each entry takes a 24-byte head and at least ":x:$DATA".
    FUZZ_CHECK(streams.size() <= size / (24 + 16));
    std::size_t at = 0;
    for (const auto& stream : streams) {
        FUZZ_CHECK(!stream.name.empty());
        FUZZ_CHECK(stream.name.find_first_of(std::string_view("/\\:\0", 4)) == std::string::npos);
        FUZZ_CHECK(stream.size >= 0);
        // The name stands in the answer as UTF-16LE ":name:", after the last one's.
        std::string listed;
        for (const char16_t unit : u":" + platform::FromUtf8(stream.name) + u":") {
            listed += static_cast<char>(unit & 0xFF);
            listed += static_cast<char>(unit >> 8);
        }
        // No name stands in the first entry's head.
        const auto found = answer.find(listed, std::max<std::size_t>(at, 24));
        FUZZ_CHECK(found != std::string_view::npos);
        at = found + listed.size();
    }
    FUZZ_CHECK(platform::posix::ParseFileStreamInformation(answer).size() == streams.size());
    return 0;
}
