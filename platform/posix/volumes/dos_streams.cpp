#include "platform/posix/volumes/dos_streams.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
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

// The bytes no stream name Windows can hold has, and the NUL that ends a
// listed attribute: the bytes a scan over a name stops at.
constexpr std::array<bool, 256> StopsScan = [] {
    std::array<bool, 256> stops{};
    for (const unsigned char c : {'/', '\\', ':', '\0'})
        stops[c] = true;
    return stops;
}();

bool StopsScanAt(char c) { return StopsScan[static_cast<unsigned char>(c)]; }

bool NameWindowsCannotHold(std::string_view name)
{
    return name.empty() || std::any_of(name.begin(), name.end(), StopsScanAt);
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

// Whether a file server's attribute of the untyped form has the typed form
// listed too: the typed one, Samba's default layout, is the stream
// (FindAttributeStream opens it), so the untyped one makes no stream of its
// own.
bool TypedFormListed(ListedNames& listed, std::string_view untyped)
{
    return listed.Contains(std::string(untyped) + std::string(DataType));
}

// One attribute of a listing, and the stream it holds (none where it holds
// none, or one Windows cannot name), as AttributeStreamName finds it.
struct ListedAttribute {
    const char* begin; // NUL-terminated in the list
    std::string_view attribute;
    std::optional<std::string_view> name;
    bool typed = false; // a file server's ":$DATA" form
};

template <AttributeForm Form>
constexpr std::string_view PrefixOf = Form == AttributeForm::Ntfs ? NtfsPrefix : Prefix;

// Reads the attribute at `at` of a list whose `end` holds a NUL, in one
// pass over its bytes: the prefix, the name up to the first byte that
// stops the scan, then the type a file server's may end with; `at` is
// moved past the attribute's NUL.
template <AttributeForm Form>
ListedAttribute ReadListedAttribute(const char*& at, const char* end)
{
    constexpr std::string_view prefix = PrefixOf<Form>;
    ListedAttribute read{at, {}, std::nullopt};
    const char* stop = at;
    if (static_cast<std::size_t>(end - at) >= prefix.size() && std::memcmp(at, prefix.data(), prefix.size()) == 0) {
        const char* const name = at + prefix.size();
        stop = name;
        while (!StopsScanAt(*stop))
            ++stop;
        const char* const nameEnd = stop;
        // ":$DATA" and its NUL; the type holds no other byte that stops a scan.
        read.typed = Form == AttributeForm::Server && *stop == ':'
            && end - stop >= static_cast<std::ptrdiff_t>(DataType.size())
            && std::memcmp(stop, ":$DATA", DataType.size() + 1) == 0;
        if (read.typed)
            stop += DataType.size();
        if (*stop == '\0' && nameEnd != name)
            read.name = std::string_view(name, static_cast<std::size_t>(nameEnd - name));
    }
    if (*stop != '\0') {
        const void* const nul = std::memchr(stop, '\0', static_cast<std::size_t>(end - stop));
        stop = nul ? static_cast<const char*>(nul) : end;
    }
    read.attribute = std::string_view(at, static_cast<std::size_t>(stop - at));
    at = stop + 1;
    return read;
}

// The walk itself.
template <AttributeForm Form>
int WalkAttributes(const std::string& hostPath, bool followLinks, const DosStreamVisitor& visit,
                   StreamsOutOfReach* outOfReach)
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
    names.data()[listed] = '\0'; // ends every scan within the list
    Buffer value;
    const char* at = names.data();
    const char* const end = at + listed;
    ListedNames listedNames(std::string_view(at, static_cast<std::size_t>(listed)));
    while (at < end) {
        const ListedAttribute read = ReadListedAttribute<Form>(at, end);
        if (!read.name || (Form == AttributeForm::Server && !read.typed && TypedFormListed(listedNames, read.attribute)))
            continue;
        const ssize_t size = Form == AttributeForm::Ntfs ? NtfsStreamSize(hostPath, followLinks, read.begin, value)
                                                          : ServerStreamSize(hostPath, followLinks, read.begin, value);
        if (size < 0 && errno == E2BIG) {
            if (outOfReach)
                outOfReach->overLimit.emplace_back(*read.name);
            continue;
        }
        if (size < 0 && NoAttributeStreamsHere(errno))
            continue; // removed since the list was read
        if (size < 0)
            return errno;
        visit(*read.name, read.attribute, static_cast<LONGLONG>(size));
    }
    return 0;
}

int WalkAttributes(AttributeForm form, const std::string& hostPath, bool followLinks,
                   const DosStreamVisitor& visit, StreamsOutOfReach* outOfReach)
{
    return form == AttributeForm::Ntfs
        ? WalkAttributes<AttributeForm::Ntfs>(hostPath, followLinks, visit, outOfReach)
        : WalkAttributes<AttributeForm::Server>(hostPath, followLinks, visit, outOfReach);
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
