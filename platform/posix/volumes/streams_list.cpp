/*
 * Reads one extended attribute and splits it into stream names. ReadStreamsList asks for the
 * value's size, makes room, fetches the value and hands it to ParseStreamsList. Failures of either
 * call go through FromError, which tells a missing attribute from a real error.
 */
#include "platform/posix/volumes/streams_list.h"

#include <cerrno>

#include <sys/xattr.h>

#include "platform/posix/errors.h"

namespace platform::posix {

namespace {

constexpr const char* StreamsListAttribute = "ntfs.streams.list";

StreamsListResult FromError(int err)
{
    StreamsListResult result;
    if (NoAttributeHere(err)) {
        result.support = StreamSupport::Unsupported;
    } else {
        result.support = StreamSupport::Error;
        result.error = err;
    }
    return result;
}

ssize_t GetStreamsList(const std::string& hostPath, bool followLinks, char* value, std::size_t size)
{
    return followLinks ? ::getxattr(hostPath.c_str(), StreamsListAttribute, value, size)
                       : ::lgetxattr(hostPath.c_str(), StreamsListAttribute, value, size);
}

} // namespace

std::vector<std::string> ParseStreamsList(std::string_view value)
{
    std::vector<std::string> names;
    // For "a\0b" the first pass takes "a" and drops two bytes; the second finds no NUL, takes "b"
    // and stops.
    while (!value.empty()) {
        const auto end = value.find('\0');
        const auto name = value.substr(0, end);
        if (!name.empty())
            names.emplace_back(name);
        if (end == std::string_view::npos)
            break;
        value.remove_prefix(end + 1);
    }
    return names;
}

StreamsListResult ReadStreamsList(const std::string& hostPath, bool followLinks)
{
    std::string value;
    for (;;) {
        const ssize_t size = GetStreamsList(hostPath, followLinks, nullptr, 0);
        if (size < 0)
            return FromError(errno);
        value.resize(static_cast<std::size_t>(size));
        // An empty list must end here, because a call with size 0 only asks for the size again and
        // fetches nothing.
        if (size == 0)
            break;
        const ssize_t got = GetStreamsList(hostPath, followLinks, value.data(), value.size());
        if (got >= 0) {
            // The list may have shrunk since its size was asked, so only the bytes actually
            // fetched are kept.
            value.resize(static_cast<std::size_t>(got));
            break;
        }
        if (errno != ERANGE) // ERANGE: the list grew in between; ask again
            return FromError(errno);
    }
    StreamsListResult result;
    result.support = StreamSupport::Supported;
    result.names = ParseStreamsList(value);
    return result;
}

} // namespace platform::posix
