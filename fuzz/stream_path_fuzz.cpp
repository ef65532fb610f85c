// The stand-in's stream-path syntax over arbitrary paths, given both as
// UTF-16 units and as host bytes (which need not be valid UTF-8). The parts
// it returns must lie in the path and put it back together.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "platform/posix/stream_path.h"
#include "platform/wide.h"

namespace {

using platform::posix::ParsedStreamPath;
using Kind = ParsedStreamPath::Kind;

bool Within(std::u16string_view part, std::u16string_view whole)
{
    return part.empty() || (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

// The colon that starts the stream part: the first one of the last component.
std::size_t StreamColon(std::u16string_view path)
{
    const auto slash = path.rfind(u'/');
    return path.find(u':', slash == std::u16string_view::npos ? 0 : slash + 1);
}

void CheckParse(std::u16string_view path)
{
    const ParsedStreamPath parsed = platform::posix::ParseStreamPath(path);
    FUZZ_CHECK(Within(parsed.file, path));
    FUZZ_CHECK(Within(parsed.name, path));
    const std::size_t colon = StreamColon(path);
    if (parsed.kind == Kind::Plain) {
        FUZZ_CHECK(colon == std::u16string_view::npos);
        FUZZ_CHECK(parsed.file == path);
        return;
    }
    FUZZ_CHECK(colon != std::u16string_view::npos);
    FUZZ_CHECK(parsed.file == path.substr(0, colon));
    FUZZ_CHECK(parsed.name == path.substr(colon + 1, parsed.name.size()));
    // After a stream's name: nothing, or its type ":$DATA" in any case.
    const std::u16string_view type = path.substr(colon + 1 + parsed.name.size());
    if (parsed.kind != Kind::InvalidName)
        FUZZ_CHECK(type.empty() || (type.size() == 6 && type[0] == u':' && type[1] == u'$'));
    switch (parsed.kind) {
    case Kind::MainStream:
        FUZZ_CHECK(parsed.name.empty());
        FUZZ_CHECK(path.size() == colon + 7); // "::$DATA" in any case
        break;
    case Kind::NamedStream:
        FUZZ_CHECK(!parsed.name.empty());
        FUZZ_CHECK(parsed.name.size() <= platform::posix::MaxStreamNameLength);
        FUZZ_CHECK(parsed.name.find(u'/') == std::u16string_view::npos);
        break;
    case Kind::NameTooLong:
        FUZZ_CHECK(parsed.name.size() > platform::posix::MaxStreamNameLength);
        break;
    default:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::u16string units(size / 2, u'\0');
    if (!units.empty())
        std::memcpy(units.data(), data, units.size() * 2);
    CheckParse(units);

    // Host names are bytes; the conversion must take any of them.
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::u16string fromHost = platform::FromUtf8(bytes);
    CheckParse(fromHost);
    // Every host name survives the trip to UTF-16 and back, valid or not.
    FUZZ_CHECK(platform::ToUtf8(fromHost) == bytes);
    // Any UTF-16 text becomes some host name without harm.
    (void)platform::ToUtf8(units);
    return 0;
}
