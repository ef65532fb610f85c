#include "platform/posix/volumes/share_streams.h"

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <fstream>

#include <fcntl.h>
#include <sys/ioctl.h>

#include "platform/posix/stream_path.h"
#include "platform/posix/unique_fd.h"
#include "platform/wide.h"

namespace platform::posix {

namespace {

// The head of the client's passthrough call (struct smb_query_info); the
// answer follows it. Asking, input_buffer_length is the largest answer
// taken and output_buffer_length the bytes sent with the query; the client
// writes the answer's length back into input_buffer_length.
struct QueryInfoHead {
    std::uint32_t info_type;
    std::uint32_t file_info_class;
    std::uint32_t additional_information;
    std::uint32_t flags;
    std::uint32_t input_buffer_length;
    std::uint32_t output_buffer_length;
};
static_assert(sizeof(QueryInfoHead) == 24);

constexpr unsigned long CifsQueryInfo = _IOWR(0xCF, 0x07, QueryInfoHead);
constexpr std::uint32_t PassthruQueryInfo = 0;
constexpr std::uint32_t InfoTypeFile = 1;               // SMB2_O_INFO_FILE
constexpr std::uint32_t FileStreamInformationClass = 22;

constexpr std::size_t EntryHeadSize = 24;

// The client takes no answer larger than its buffer (the cifs module's
// CIFSMaxBufSize, 16 KiB unless it was loaded with more): a larger one
// makes it drop and rebuild the connection. It refuses to ask for more
// than 64 KiB (EINVAL). The room asked for leaves space for the heads of
// the open and close the client sends with the query; a server whose list
// does not fit refuses it (E2BIG).
constexpr const char* ClientBufferParameter = "/sys/module/cifs/parameters/CIFSMaxBufSize";
constexpr std::size_t DefaultClientBuffer = 16384;
constexpr std::size_t LargestQuery = 65536;
constexpr std::size_t ClientHeadsRoom = 1024;

std::size_t ClientAnswerRoom()
{
    static const std::size_t room = [] {
        std::size_t buffer = DefaultClientBuffer;
        std::ifstream(ClientBufferParameter) >> buffer;
        return std::clamp(buffer, DefaultClientBuffer / 2, LargestQuery) - ClientHeadsRoom;
    }();
    return room;
}

std::uint32_t U32(std::string_view bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

std::uint64_t U64(std::string_view bytes, std::size_t at)
{
    return (std::uint64_t{U32(bytes, at + 4)} << 32) | U32(bytes, at);
}

// The UTF-16LE `bytes` as text, into `text` (its room kept from entry to
// entry).
void AssignUtf16(std::u16string& text, std::string_view bytes)
{
    text.resize(bytes.size() / 2);
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i])
                                        | (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
}

// Whether `name` holds half of a surrogate pair alone: Linux paths are
// UTF-8, so the client could not ask the server for such a stream.
bool HasUnpairedSurrogate(std::u16string_view name)
{
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char16_t unit = name[i];
        if (IsHighSurrogate(unit) && i + 1 < name.size() && IsLowSurrogate(name[i + 1]))
            ++i;
        else if (IsHighSurrogate(unit) || IsLowSurrogate(unit))
            return true;
    }
    return false;
}

// The name of a named data stream in ":name:$DATA", or empty where it is
// none or cannot be named in a Linux path.
std::u16string_view NamedDataStream(std::u16string_view listed)
{
    const auto typeColon = listed.rfind(u':');
    if (listed.size() < 2 || listed.front() != u':' || typeColon == 0 || !IsDataStreamType(listed.substr(typeColon + 1)))
        return {};
    const auto name = listed.substr(1, typeColon - 1);
    if (name.find_first_of(std::u16string_view(u"/\\:\0", 4)) != std::u16string_view::npos || HasUnpairedSurrogate(name))
        return {};
    return name;
}

// Whether `listed` is the main stream, "::$DATA".
bool IsMainDataStream(std::u16string_view listed)
{
    return listed.size() > 2 && listed.starts_with(u"::") && IsDataStreamType(listed.substr(2));
}

ShareListingSeen SeenIn(const ShareStreamsAnswer& answer) { return {answer.error, !answer.streams.empty()}; }

} // namespace

std::vector<ShareStream> ParseFileStreamInformation(std::string_view answer, std::optional<LONGLONG>* mainSize)
{
    std::vector<ShareStream> streams;
    std::u16string listed;
    std::size_t at = 0;
    while (answer.size() - at >= EntryHeadSize) {
        const std::uint32_t next = U32(answer, at);
        const std::uint32_t nameBytes = U32(answer, at + 4);
        const auto size = static_cast<LONGLONG>(U64(answer, at + 8));
        if (nameBytes % 2 != 0 || nameBytes > answer.size() - at - EntryHeadSize
            || (next != 0 && next < EntryHeadSize + nameBytes))
            break;
        AssignUtf16(listed, answer.substr(at + EntryHeadSize, nameBytes));
        const auto name = NamedDataStream(listed);
        if (!name.empty() && size >= 0)
            streams.push_back({ToUtf8(name), size});
        else if (mainSize && size >= 0 && IsMainDataStream(listed))
            *mainSize = size;
        if (next == 0 || next > answer.size() - at)
            break;
        at += next;
    }
    return streams;
}

std::size_t ShareAnswerRoom() { return ClientAnswerRoom(); }

QueryRoom::QueryRoom(std::size_t capacity)
    : words_((sizeof(QueryInfoHead) + capacity + 7) / 8), capacity_(capacity)
{
}

std::string_view QueryRoom::Answer(std::size_t length) const
{
    return std::string_view(reinterpret_cast<const char*>(words_.data()) + sizeof(QueryInfoHead),
                            std::min(length, capacity_));
}

long QueryFileStreamInformation(int fd, QueryRoom& room)
{
    QueryInfoHead head{};
    head.info_type = InfoTypeFile;
    head.file_info_class = FileStreamInformationClass;
    head.flags = PassthruQueryInfo;
    head.input_buffer_length = static_cast<std::uint32_t>(room.capacity());
    std::memcpy(room.call(), &head, sizeof head);
    if (::ioctl(fd, CifsQueryInfo, room.call()) < 0)
        return -1;
    std::memcpy(&head, room.call(), sizeof head);
    return static_cast<long>(std::min<std::size_t>(head.input_buffer_length, room.capacity()));
}

ShareStreamsAnswer QueryShareStreams(int fd)
{
    ShareStreamsAnswer result;
    QueryRoom answer(ShareAnswerRoom());
    const long length = QueryFileStreamInformation(fd, answer);
    if (length < 0) {
        result.error = errno;
        return result;
    }
    result.streams = ParseFileStreamInformation(answer.Answer(static_cast<std::size_t>(length)), &result.mainSize);
    return result;
}

ShareStreamsAnswer QueryShareStreams(const std::string& hostPath)
{
    const UniqueFd fd(::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.valid()) {
        ShareStreamsAnswer result;
        result.error = errno;
        return result;
    }
    return QueryShareStreams(fd.get());
}

ShareStreamsAnswer ListShareStreams(const std::string& hostPath, int fd)
{
    const auto stamp = fd >= 0 ? StampOf(fd) : StampOf(hostPath, true);
    auto answer = fd >= 0 ? QueryShareStreams(fd) : QueryShareStreams(hostPath);
    if (stamp)
        RememberShareListing(*stamp, SeenIn(answer));
    return answer;
}

ShareListingSeen ShareListingOf(const std::string& hostPath)
{
    if (auto kept = TakeShareListing(hostPath))
        return *kept;
    return SeenIn(QueryShareStreams(hostPath));
}

} // namespace platform::posix
