#include "platform/posix/backup_records.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <optional>

#include <sys/stat.h>
#include <sys/xattr.h>

#include "platform/posix/dos_streams.h"
#include "platform/posix/errors.h"
#include "platform/posix/share_streams.h"
#include "platform/posix/stream_layout.h"
#include "platform/posix/stream_path.h"
#include "platform/posix/streams_list.h"

namespace platform::posix {

namespace {

char* PutLittleEndian(char* out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        *out++ = static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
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

// Keeps the listed form of the stream `name` in the records' names.
Span AddListedName(BackupRecords& records, std::string_view name)
{
    const std::size_t at = records.names.size();
    AppendListedStreamName(records.names, name);
    return {at, records.names.size() - at};
}

void AddAttributeRecord(BackupRecords& records, const FileObject& file, const char* attribute, DWORD id)
{
    const auto value = ReadAttribute(file, attribute);
    if (!value || value->empty())
        return;
    BackupRecord& record = records.list.emplace_back();
    record.id = id;
    record.size = static_cast<LONGLONG>(value->size());
    record.detail = AddDetail(records, *value);
}

// A named stream's record: its data read from `detail` (the attribute, or
// the path "file:name") when first read.
void AddStreamRecord(BackupRecords& records, BackupRecord::Source source, std::string_view name, LONGLONG size,
                     std::string_view detail)
{
    BackupRecord& record = records.list.emplace_back();
    record.id = BACKUP_ALTERNATE_DATA;
    record.source = source;
    record.size = size;
    record.name = AddListedName(records, name);
    record.detail = AddDetail(records, detail);
}

DWORD AddAttributeStreams(BackupRecords& records, const FileObject& file, StreamLayout layout)
{
    records.attributeLayout = layout;
    const int error = VisitAttributeStreams(layout, file.hostPath, file.pathOnly != PathOnly::Unfollowable,
                                            [&](std::string_view name, std::string_view attribute, LONGLONG size) {
                                                AddStreamRecord(records, BackupRecord::Source::Attribute, name, size,
                                                                attribute);
                                            });
    return error ? Win32ErrorForPath(error, file.hostPath) : ERROR_SUCCESS;
}

DWORD AddVolumeStreams(BackupRecords& records, const FileObject& file)
{
    const auto list = ReadStreamsList(file.hostPath, file.pathOnly != PathOnly::Unfollowable);
    if (list.support == StreamSupport::Error)
        return Win32ErrorForPath(list.error, file.hostPath);
    std::string streamPath;
    for (const auto& name : list.names) {
        streamPath.assign(file.hostPath).append(":").append(name);
        struct stat st {};
        if (::lstat(streamPath.c_str(), &st) < 0)
            continue; // removed since the list was read
        AddStreamRecord(records, BackupRecord::Source::NamedStream, name, st.st_size, streamPath);
    }
    return ERROR_SUCCESS;
}

// The streams a share's server lists, with the sizes it gives; none where
// it refuses to list them. The open file is asked, not opened again.
DWORD AddShareStreams(BackupRecords& records, const FileObject& file)
{
    const auto answer = ListShareStreams(file.hostPath, file.pathOnly == PathOnly::No ? file.fd.get() : -1);
    std::string streamPath;
    for (const auto& stream : answer.streams) {
        streamPath.assign(file.hostPath).append(":").append(stream.name);
        AddStreamRecord(records, BackupRecord::Source::NamedStream, stream.name, stream.size, streamPath);
    }
    return ERROR_SUCCESS;
}

// The named streams where the volume's layout keeps them.
DWORD AddNamedStreams(BackupRecords& records, const FileObject& file)
{
    const auto where = ChooseStreamLayout(file.hostPath, file.pathOnly != PathOnly::Unfollowable);
    if (where.error)
        return Win32ErrorForPath(where.error, file.hostPath);
    switch (where.layout) {
    case StreamLayout::VolumeStreams: return AddVolumeStreams(records, file);
    case StreamLayout::HiddenByMount: return ERROR_SUCCESS;
    case StreamLayout::ShareStreams: return AddShareStreams(records, file);
    default: return AddAttributeStreams(records, file, where.layout);
    }
}

} // namespace

void EncodeRecordHead(const BackupRecord& record, std::u16string_view name, std::string& head)
{
    head.resize(StreamHeadSize + name.size() * 2);
    char* out = head.data();
    out = PutLittleEndian(out, record.id, 4);
    out = PutLittleEndian(out, record.attributes, 4);
    out = PutLittleEndian(out, static_cast<std::uint64_t>(record.size), 8);
    out = PutLittleEndian(out, name.size() * 2, 4);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, name.data(), name.size() * 2);
        return;
    }
    for (const char16_t unit : name)
        out = PutLittleEndian(out, unit, 2);
}

DWORD BuildBackupRecords(const FileObject& file, bool processSecurity, BackupRecords& records)
{
    records.list.clear();
    records.names.clear();
    records.text.clear();
    records.attributeLayout = StreamLayout::ServerAttributes;
    const bool wholeFile = file.stream.empty();
    if (processSecurity && wholeFile)
        AddAttributeRecord(records, file, "system.ntfs_acl", BACKUP_SECURITY_DATA);
    // A reparse point the volume cannot follow shows no data of its own.
    if (!file.isFolder && file.pathOnly != PathOnly::Unfollowable) {
        struct stat st {};
        if (::fstat(file.fd.get(), &st) < 0)
            return Win32ErrorFromErrno(errno);
        BackupRecord& data = records.list.emplace_back();
        data.id = BACKUP_DATA;
        data.size = st.st_size;
        data.source = BackupRecord::Source::MainData;
    }
    if (!wholeFile)
        return ERROR_SUCCESS;
    AddAttributeRecord(records, file, "system.ntfs_ea", BACKUP_EA_DATA);
    AddAttributeRecord(records, file, "system.ntfs_object_id", BACKUP_OBJECT_ID);
    return AddNamedStreams(records, file);
}

} // namespace platform::posix
