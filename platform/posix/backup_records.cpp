#include "platform/posix/backup_records.h"

#include <cerrno>
#include <optional>

#include <sys/stat.h>
#include <sys/xattr.h>

#include "platform/posix/dos_streams.h"
#include "platform/posix/errors.h"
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

void AddAttributeRecord(std::vector<BackupRecord>& records, const FileObject& file, const char* attribute, DWORD id)
{
    auto value = ReadAttribute(file, attribute);
    if (!value || value->empty())
        return;
    BackupRecord record;
    record.id = id;
    record.size = static_cast<LONGLONG>(value->size());
    record.bytes = std::move(*value);
    records.push_back(std::move(record));
}

DWORD AddDosStreams(std::vector<BackupRecord>& records, const FileObject& file)
{
    const int error = VisitDosStreams(file.hostPath, file.pathOnly != PathOnly::Unfollowable,
                                      [&](std::string_view name, std::string_view attribute, LONGLONG size) {
                                          BackupRecord& record = records.emplace_back();
                                          record.id = BACKUP_ALTERNATE_DATA;
                                          record.source = BackupRecord::Source::Attribute;
                                          record.size = size;
                                          record.name = ListedStreamName(name);
                                          record.attribute = attribute;
                                      });
    return error ? Win32ErrorForPath(error, file.hostPath) : ERROR_SUCCESS;
}

// The volume's own named streams, or, on a file system without them, those
// a file server keeps in attributes.
DWORD AddNamedStreams(std::vector<BackupRecord>& records, const FileObject& file)
{
    const auto list = ReadStreamsList(file.hostPath, file.pathOnly != PathOnly::Unfollowable);
    if (list.support == StreamSupport::Unsupported)
        return AddDosStreams(records, file);
    if (list.support == StreamSupport::Error)
        return Win32ErrorForPath(list.error, file.hostPath);
    for (const auto& name : list.names) {
        BackupRecord record;
        record.id = BACKUP_ALTERNATE_DATA;
        record.source = BackupRecord::Source::NamedStream;
        record.streamPath = file.hostPath + ":" + name;
        struct stat st {};
        if (::lstat(record.streamPath.c_str(), &st) < 0)
            continue; // removed since the list was read
        record.size = st.st_size;
        record.name = ListedStreamName(name);
        records.push_back(std::move(record));
    }
    return ERROR_SUCCESS;
}

} // namespace

void EncodeRecordHead(const BackupRecord& record, std::string& head)
{
    head.resize(StreamHeadSize + record.name.size() * 2);
    char* out = head.data();
    out = PutLittleEndian(out, record.id, 4);
    out = PutLittleEndian(out, record.attributes, 4);
    out = PutLittleEndian(out, static_cast<std::uint64_t>(record.size), 8);
    out = PutLittleEndian(out, record.name.size() * 2, 4);
    for (const char16_t unit : record.name)
        out = PutLittleEndian(out, unit, 2);
}

DWORD BuildBackupRecords(const FileObject& file, bool processSecurity, std::vector<BackupRecord>& records)
{
    records.clear();
    const bool wholeFile = file.stream.empty();
    if (processSecurity && wholeFile)
        AddAttributeRecord(records, file, "system.ntfs_acl", BACKUP_SECURITY_DATA);
    // A reparse point the volume cannot follow shows no data of its own.
    if (!file.isFolder && file.pathOnly != PathOnly::Unfollowable) {
        struct stat st {};
        if (::fstat(file.fd.get(), &st) < 0)
            return Win32ErrorFromErrno(errno);
        BackupRecord data;
        data.id = BACKUP_DATA;
        data.size = st.st_size;
        data.source = BackupRecord::Source::MainData;
        records.push_back(std::move(data));
    }
    if (!wholeFile)
        return ERROR_SUCCESS;
    AddAttributeRecord(records, file, "system.ntfs_ea", BACKUP_EA_DATA);
    AddAttributeRecord(records, file, "system.ntfs_object_id", BACKUP_OBJECT_ID);
    return AddNamedStreams(records, file);
}

} // namespace platform::posix
