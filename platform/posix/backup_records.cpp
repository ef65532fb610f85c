#include "platform/posix/backup_records.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

#include <sys/stat.h>
#include <sys/xattr.h>

#include "platform/posix/errors.h"
#include "platform/posix/stream_path.h"
#include "platform/posix/volumes/choose_kind.h"

namespace platform::posix {

namespace {

// Writes `value` at `out` little-endian; gives the byte after it.
template <typename Unsigned>
char* PutLittleEndian(char* out, Unsigned value)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, &value, sizeof value);
    } else {
        for (std::size_t i = 0; i < sizeof value; ++i)
            out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return out + sizeof value;
}

// An extended attribute of the open file, asked through its descriptor, or
// by its path for an item opened by its path alone (such a descriptor
// cannot be asked; the path names no link for a special file, and the link
// itself for a reparse point the volume cannot follow).
ssize_t GetAttribute(const FileObject& file, const char* name, char* value, std::size_t size)
{
    if (file.pathOnly != PathOnly::No)
        return ::lgetxattr(file.hostPath.c_str(), name, value, size);
    return ::fgetxattr(file.fd.get(), name, value, size);
}

// The value of an extended attribute of the open file; none when the file
// system lacks it or the file has none.
std::optional<std::string> ReadAttribute(const FileObject& file, const char* name)
{
    for (;;) {
        const ssize_t size = GetAttribute(file, name, nullptr, 0);
        if (size < 0)
            return std::nullopt;
        std::string value(static_cast<std::size_t>(size), '\0');
        if (size == 0)
            return value;
        const ssize_t got = GetAttribute(file, name, value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            return value;
        }
        if (errno != ERANGE)
            return std::nullopt;
    }
}

// Keeps `detail` and a NUL in the records' text.
Span AddDetail(BackupRecords& records, std::string_view detail)
{
    const Span span{records.text.size(), detail.size()};
    records.text.append(detail);
    records.text += '\0';
    return span;
}

// Where the stream name lies in `detail` (as in an attribute's name,
// which holds it), within the detail just kept at `detailAt`; else it is
// kept in the records' text after it.
Span AddName(BackupRecords& records, std::string_view name, std::string_view detail, std::size_t detailAt)
{
    const std::less<const char*> before;
    if (!before(name.data(), detail.data()) && !before(detail.data() + detail.size(), name.data() + name.size()))
        return {detailAt + static_cast<std::size_t>(name.data() - detail.data()), name.size()};
    const Span span{records.text.size(), name.size()};
    records.text.append(name);
    return span;
}

// The record of the attribute when the file has it; false when the file
// system keeps no such attribute at all.
bool AddAttributeRecord(BackupRecords& records, const FileObject& file, const char* attribute, DWORD id)
{
    const auto value = ReadAttribute(file, attribute);
    if (!value)
        return errno != EOPNOTSUPP;
    if (value->empty())
        return true;
    BackupRecord& record = records.list.emplace_back();
    record.id = id;
    record.size = static_cast<LONGLONG>(value->size());
    record.detail = AddDetail(records, *value);
    return true;
}

// A named stream's record: its data read when first read, by the kind
// from the attribute `detail` names, or from "file:name".
void AddStreamRecord(BackupRecords& records, BackupRecord::Source source, std::string_view name, LONGLONG size,
                     std::string_view detail)
{
    BackupRecord& record = records.list.emplace_back();
    record.id = BACKUP_ALTERNATE_DATA;
    record.source = source;
    record.size = size;
    record.detail = AddDetail(records, detail);
    record.name = AddName(records, name, detail, record.detail.at);
}

void AddMainData(BackupRecords& records, std::size_t at, LONGLONG size)
{
    BackupRecord data;
    data.id = BACKUP_DATA;
    data.size = size;
    data.source = BackupRecord::Source::MainData;
    records.list.insert(records.list.begin() + static_cast<std::ptrdiff_t>(at), data);
}

// The item's streams as its kind of volume lists them: the main data at
// `mainAt`, each named stream after the records made so far. Its data is
// read from "file:name", or by the kind from the attribute it names.
DWORD AddStreams(BackupRecords& records, const FileObject& file, std::size_t mainAt)
{
    const bool followLinks = file.pathOnly != PathOnly::Unfollowable;
    const auto choice = ChooseVolumeKind(file.hostPath, followLinks);
    if (choice.error)
        return Win32ErrorForPath(choice.error, file.hostPath);
    records.kind = choice.kind;
    const VolumeItem item{file.hostPath, followLinks, file.pathOnly == PathOnly::No ? file.fd.get() : -1};
    const int error = choice.kind->listStreams(item, [&](const ListedStream& stream) {
        if (stream.name.empty())
            return AddMainData(records, mainAt, stream.size);
        if (!stream.attribute.empty())
            return AddStreamRecord(records, BackupRecord::Source::Attribute, stream.name, stream.size,
                                   stream.attribute);
        AddStreamRecord(records, BackupRecord::Source::NamedStream, stream.name, stream.size, stream.name);
    });
    return error ? Win32ErrorForPath(error, file.hostPath) : ERROR_SUCCESS;
}

} // namespace

void RecordHead::Encode(const BackupRecord& record, std::string_view streamName)
{
    constexpr std::size_t HeadUnits = StreamHeadSize / sizeof(char16_t);
    const std::size_t room = HeadUnits + (streamName.empty() ? 0 : ListedStreamNameRoom(streamName));
    if (units_.size() < room)
        units_.resize(std::max(room, 2 * units_.size()));
    char16_t* const name = units_.data() + HeadUnits;
    const std::size_t nameUnits = streamName.empty() ? 0 : WriteListedStreamName(streamName, name);
    if constexpr (std::endian::native != std::endian::little)
        for (std::size_t i = 0; i < nameUnits; ++i)
            name[i] = static_cast<char16_t>((name[i] >> 8) | (name[i] << 8));
    char head[StreamHeadSize];
    char* out = PutLittleEndian(head, static_cast<std::uint32_t>(record.id));
    out = PutLittleEndian(out, static_cast<std::uint32_t>(record.attributes));
    out = PutLittleEndian(out, static_cast<std::uint64_t>(record.size));
    PutLittleEndian(out, static_cast<std::uint32_t>(nameUnits * sizeof(char16_t)));
    std::memcpy(units_.data(), head, StreamHeadSize);
    bytes_ = StreamHeadSize + nameUnits * sizeof(char16_t);
}

DWORD BuildBackupRecords(const FileObject& file, bool processSecurity, BackupRecords& records)
{
    records.list.clear();
    records.text.clear();
    records.kind = nullptr;
    const bool wholeFile = file.stream.empty();
    if (processSecurity && wholeFile)
        AddAttributeRecord(records, file, "system.ntfs_acl", BACKUP_SECURITY_DATA);
    if (!wholeFile) { // a stream: its own data alone
        struct stat st {};
        if (::fstat(file.fd.get(), &st) < 0)
            return Win32ErrorFromErrno(errno);
        AddMainData(records, records.list.size(), st.st_size);
        return ERROR_SUCCESS;
    }
    const std::size_t mainAt = records.list.size();
    // ntfs-3g's NTFS attributes: a file system that has not the first has
    // none of them.
    if (AddAttributeRecord(records, file, "system.ntfs_ea", BACKUP_EA_DATA))
        AddAttributeRecord(records, file, "system.ntfs_object_id", BACKUP_OBJECT_ID);
    return AddStreams(records, file, mainAt);
}

} // namespace platform::posix
