// Attribute names as any program may set them: a name taken as a stream
// comes back unchanged through its listed form, and the path made of a file
// and that listed form names exactly that stream, so a listed row always
// opens the stream it shows. The bytes of a value lose at most one NUL.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "platform/posix/volumes/dos_streams.h"
#include "platform/posix/stream_path.h"
#include "platform/wide.h"

using platform::posix::ParsedStreamPath;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    const auto bytes = platform::posix::DosStreamBytes(input);
    FUZZ_CHECK(input.starts_with(bytes));
    FUZZ_CHECK(bytes.size() == input.size() || (bytes.size() + 1 == input.size() && input.back() == '\0'));

    const std::string attribute = "user.DosStream." + std::string(input);
    const auto name = platform::posix::DosStreamName(attribute);
    if (!name)
        return 0;
    FUZZ_CHECK(!name->empty());
    FUZZ_CHECK(name->find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos);
    FUZZ_CHECK(input == *name || input == std::string(*name) + ":$DATA");

    const std::u16string listed = platform::posix::ListedStreamName(*name);
    const std::u16string path = u"/share/f.txt" + listed;
    const ParsedStreamPath parsed = platform::posix::ParseStreamPath(path);
    if (listed.size() - 7 > platform::posix::MaxStreamNameLength) {
        FUZZ_CHECK(parsed.kind == ParsedStreamPath::Kind::NameTooLong);
        return 0;
    }
    FUZZ_CHECK(parsed.kind == ParsedStreamPath::Kind::NamedStream);
    FUZZ_CHECK(parsed.file == u"/share/f.txt");
    FUZZ_CHECK(platform::ToUtf8(parsed.name) == *name);
    return 0;
}
