// The stand-in's reading of "ntfs.streams.list" over arbitrary values: the
// names are the value's non-empty NUL-separated pieces, in order.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "platform/posix/volumes/streams_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view value(reinterpret_cast<const char*>(data), size);
    const auto names = platform::posix::ParseStreamsList(value);

    std::string joined;
    std::size_t nonNul = 0;
    for (const auto& name : names) {
        FUZZ_CHECK(!name.empty());
        FUZZ_CHECK(name.find('\0') == std::string::npos);
        joined += name;
        nonNul += name.size();
    }
    std::string expected;
    for (char c : value) {
        if (c != '\0')
            expected += c;
    }
    FUZZ_CHECK(joined == expected);
    FUZZ_CHECK(nonNul == expected.size());

    // Each name stands in the value between NULs (or its ends), in order.
    std::size_t at = 0;
    for (const auto& name : names) {
        const auto found = value.find(name, at);
        FUZZ_CHECK(found != std::string_view::npos);
        FUZZ_CHECK(found == 0 || value[found - 1] == '\0');
        const std::size_t end = found + name.size();
        FUZZ_CHECK(end == value.size() || value[end] == '\0');
        at = end;
    }
    return 0;
}
