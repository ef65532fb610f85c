#include "platform/posix/volumes/dos_streams.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <unordered_set>
#include <vector>

#include <linux/limits.h>
#include <sys/xattr.h>

#include "platform/posix/errors.h"
#include "platform/posix/volumes/walk_memo.h"

namespace platform::posix {

namespace {

constexpr std::string_view Prefix = "user.DosStream.";
constexpr std::string_view NtfsPrefix = "user.";
constexpr std::string_view DataType = ":$DATA";

ssize_t List(const std::string& hostPath, bool followLinks, char* out, std::size_t size)
{
    return followLinks ? ::listxattr(hostPath.c_str(), out, size) : ::llistxattr(hostPath.c_str(), out, size);
}

ssize_t Get(const std::string& hostPath, bool followLinks, const char* name, char* out, std::size_t size)
{
    return followLinks ? ::getxattr(hostPath.c_str(), name, out, size)
                       : ::lgetxattr(hostPath.c_str(), name, out, size);
}

// Room for a call's answer, not cleared first (the call writes it), with
// a NUL behind its last byte.
class Buffer {
public:
    char* data() { return data_.get(); }
    std::size_t size() const { return size_; }
    void Grow(std::size_t size)
    {
        if (size <= size_)
            return;
        data_ = std::make_unique_for_overwrite<char[]>(size + 1);
        data_[size] = '\0';
        size_ = size;
    }

private:
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
};

// Calls `call(buffer, size)` into `buffer` with `room` bytes first, and
// again with room for what the file system then says it holds while that
// is more; the result is the length, or -1 with errno set.
template <typename Call>
ssize_t IntoBuffer(Buffer& buffer, std::size_t room, Call call)
{
    buffer.Grow(room);
    for (;;) {
        const ssize_t got = call(buffer.data(), room);
        if (got >= 0 || errno != ERANGE)
            return got;
        const ssize_t needed = call(nullptr, 0);
        if (needed < 0)
            return needed;
        room = std::max(room, static_cast<std::size_t>(needed) + 1);
        buffer.Grow(room);
    }
}

// The room a value is first asked for with. Linux zeroes as much kernel
// memory as a call offers room, each call: offering the 64 KiB it allows
// costs more than twice a page's, and a stream is seldom larger than a
// page; a larger one is asked again with room for its size.
constexpr std::size_t FirstValueRoom = 4096;

bool NameWindowsCannotHold(std::string_view name)
{
    // One pass over the name's bytes (find_first_of would search the set
    // of four for each byte).
    return name.empty() || std::any_of(name.begin(), name.end(), [](char c) {
        return c == '/' || c == '\\' || c == ':' || c == '\0';
    });
}

// A file server's stream: its value read whole, as only its last byte
// tells whether the server's NUL ends it.
ssize_t ServerStreamSize(const std::string& hostPath, bool followLinks, const char* attribute, Buffer& value)
{
    const ssize_t got = IntoBuffer(value, FirstValueRoom, [&](char* out, std::size_t size) {
        return Get(hostPath, followLinks, attribute, out, size);
    });
    if (got < 0)
        return got;
    return static_cast<ssize_t>(DosStreamBytes(std::string_view(value.data(), static_cast<std::size_t>(got))).size());
}

// An ntfs-3g stream: a size query answers its true size below 64 KiB and
// 64 KiB for anything larger, which only reading the value tells apart
// (E2BIG for a stream over 64 KiB).
ssize_t NtfsStreamSize(const std::string& hostPath, bool followLinks, const char* attribute, Buffer& value)
{
    const ssize_t size = Get(hostPath, followLinks, attribute, nullptr, 0);
    if (size < static_cast<ssize_t>(XATTR_SIZE_MAX))
        return size;
    value.Grow(XATTR_SIZE_MAX);
    return Get(hostPath, followLinks, attribute, value.data(), XATTR_SIZE_MAX);
}

// The names of an attribute listing (each ended by a NUL), looked up by
// name; the set is made at the first look-up, which only a listing holding
// streams of the untyped form makes.
class ListedNames {
public:
    explicit ListedNames(std::string_view list) : list_(list) {}
    bool Contains(const std::string& name)
    {
        if (names_.empty())
            for (std::size_t at = 0; at < list_.size();) {
                const std::size_t end = std::min(list_.find('\0', at), list_.size());
                names_.insert(list_.substr(at, end - at));
                at = end + 1;
            }
        return names_.contains(name);
    }

private:
    std::string_view list_;
    std::unordered_set<std::string_view> names_;
};

// A file server's attribute of the untyped form whose stream has the typed
// form too: the typed one, Samba's default layout, is the stream
// (FindAttributeStream opens it), so the untyped one makes no stream of its
// own.
bool TypedFormListed(AttributeForm form, ListedNames& listed, std::string_view attribute)
{
    return form == AttributeForm::Server && !attribute.ends_with(DataType)
        && listed.Contains(std::string(attribute) + std::string(DataType));
}

// The walk itself.
int WalkAttributes(AttributeForm form, const std::string& hostPath, bool followLinks,
                   const DosStreamVisitor& visit, StreamsOutOfReach* outOfReach)
{
    Buffer names;
    const ssize_t listed = IntoBuffer(names, XATTR_LIST_MAX, [&](char* out, std::size_t size) {
        return List(hostPath, followLinks, out, size);
    });
    if (listed < 0) {
        if (outOfReach)
            outOfReach->listTooLong = errno == E2BIG;
        return NoAttributeStreamsHere(errno) ? 0 : errno;
    }
    Buffer value;
    const std::string_view all(names.data(), static_cast<std::size_t>(listed));
    ListedNames listedNames(all);
    for (std::size_t at = 0; at < all.size();) {
        const std::size_t end = std::min(all.find('\0', at), all.size());
        const std::string_view attribute = all.substr(at, end - at);
        const char* attributeName = names.data() + at; // NUL-terminated in the list
        at = end + 1;
        const auto name = AttributeStreamName(form, attribute);
        if (!name || TypedFormListed(form, listedNames, attribute))
            continue;
        const ssize_t size = form == AttributeForm::Ntfs
            ? NtfsStreamSize(hostPath, followLinks, attributeName, value)
            : ServerStreamSize(hostPath, followLinks, attributeName, value);
        if (size < 0 && errno == E2BIG) {
            if (outOfReach)
                outOfReach->overLimit.emplace_back(*name);
            continue;
        }
        if (size < 0 && NoAttributeStreamsHere(errno))
            continue; // removed since the list was read
        if (size < 0)
            return errno;
        visit(*name, attribute, static_cast<LONGLONG>(size));
    }
    return 0;
}

} // namespace

std::optional<std::string_view> DosStreamName(std::string_view attribute)
{
    if (!attribute.starts_with(Prefix))
        return std::nullopt;
    std::string_view name = attribute.substr(Prefix.size());
    if (name.ends_with(DataType))
        name.remove_suffix(DataType.size());
    if (NameWindowsCannotHold(name))
        return std::nullopt;
    return name;
}

std::string_view DosStreamBytes(std::string_view value)
{
    if (!value.empty() && value.back() == '\0')
        value.remove_suffix(1);
    return value;
}

std::optional<std::string_view> AttributeStreamName(AttributeForm form, std::string_view attribute)
{
    if (form != AttributeForm::Ntfs)
        return DosStreamName(attribute);
    if (!attribute.starts_with(NtfsPrefix))
        return std::nullopt;
    const std::string_view name = attribute.substr(NtfsPrefix.size());
    if (NameWindowsCannotHold(name))
        return std::nullopt;
    return name;
}

int VisitAttributeStreams(AttributeForm form, const std::string& hostPath, bool followLinks,
                          const DosStreamVisitor& visit, StreamsOutOfReach* outOfReach)
{
    if (form != AttributeForm::Ntfs)
        return WalkAttributes(form, hostPath, followLinks, visit, outOfReach);
    const auto stamp = StampOf(hostPath, followLinks);
    StreamsOutOfReach found;
    const int error = WalkAttributes(form, hostPath, followLinks, visit, &found);
    if (!error && stamp)
        RememberOutOfReach(*stamp, found);
    if (outOfReach)
        *outOfReach = std::move(found);
    return error;
}

StreamsOutOfReach NtfsStreamsOutOfReach(const std::string& hostPath, bool followLinks)
{
    if (auto kept = TakeOutOfReach(hostPath, followLinks))
        return std::move(*kept);
    StreamsOutOfReach found;
    WalkAttributes(
        AttributeForm::Ntfs, hostPath, followLinks, [](std::string_view, std::string_view, LONGLONG) {},
        &found);
    return found;
}

std::optional<std::string> FindAttributeStream(AttributeForm form, const std::string& hostPath,
                                               std::string_view name)
{
    if (NameWindowsCannotHold(name)) {
        errno = ENODATA;
        return std::nullopt;
    }
    const std::string bare
        = std::string(form == AttributeForm::Ntfs ? NtfsPrefix : Prefix) + std::string(name);
    std::vector<std::string> forms{bare};
    if (form != AttributeForm::Ntfs)
        forms.insert(forms.begin(), bare + std::string(DataType)); // the typed form first
    for (const std::string& attribute : forms) {
        if (::getxattr(hostPath.c_str(), attribute.c_str(), nullptr, 0) >= 0)
            return attribute;
        if (errno != ENODATA)
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> ReadAttributeStreamBytes(AttributeForm form, const std::string& hostPath,
                                                    const char* attribute)
{
    Buffer value;
    const ssize_t got = IntoBuffer(value, FirstValueRoom, [&](char* out, std::size_t size) {
        return Get(hostPath, true, attribute, out, size);
    });
    if (got < 0)
        return std::nullopt;
    const std::string_view bytes(value.data(), static_cast<std::size_t>(got));
    return std::string(form == AttributeForm::Ntfs ? bytes : DosStreamBytes(bytes));
}

} // namespace platform::posix
