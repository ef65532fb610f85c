// The records of a backup stream (WIN32_STREAM_ID): which records a file
// or folder yields, in which order, and the bytes of their heads.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/file_object.h"

namespace platform::posix {

struct VolumeKind;

constexpr std::size_t StreamHeadSize = 20;

// A stretch of one of BackupRecords' buffers.
struct Span {
    std::size_t at = 0;
    std::size_t size = 0;
};

struct BackupRecord {
    enum class Source {
        Bytes,       // data taken when the list was made (attributes)
        MainData,    // the opened file's own data
        NamedStream, // the data of "file:name", opened when first read
        Attribute,   // a stream kept in an attribute of the file, read when first read
    };
    DWORD id = BACKUP_DATA;
    DWORD attributes = STREAM_NORMAL_ATTRIBUTE;
    LONGLONG size = 0;
    Span name; // the stream name (UTF-8) in text, without NUL; empty for other ids
    Source source = Source::Bytes;
    // In text: the data (Bytes), the stream name (NamedStream) or the
    // attribute of the opened file (Attribute).
    Span detail;
};

// The records with their names and details kept in one buffer, so a
// file's thousand streams cost no allocation each.
struct BackupRecords {
    std::vector<BackupRecord> list;
    std::string text; // the names, and each detail followed by a NUL
    // The kind of volume that reads the Attribute records' data.
    const VolumeKind* kind = nullptr;

    std::string_view Name(const BackupRecord& record) const
    {
        return std::string_view(text).substr(record.name.at, record.name.size);
    }
    std::string_view Detail(const BackupRecord& record) const
    {
        return std::string_view(text).substr(record.detail.at, record.detail.size);
    }
    // The detail as a NUL-terminated string.
    const char* DetailText(const BackupRecord& record) const { return text.c_str() + record.detail.at; }
};

// A record's head as the backup stream carries it: 20 bytes
// (little-endian), then its listed name (":name:$DATA") in UTF-16LE,
// written when the walk comes to the record into room kept from one
// record to the next.
class RecordHead {
public:
    void Encode(const BackupRecord& record, std::string_view streamName);
    void Clear() { bytes_ = 0; }
    const char* Bytes() const { return reinterpret_cast<const char*>(units_.data()); }
    std::size_t Size() const { return bytes_; }

private:
    std::u16string units_;
    std::size_t bytes_ = 0;
};

// The records of an opened file, folder or stream: [security data when
// asked], main data (files only), [extended attributes], [object id], then
// each named stream. Sizes and names are taken now; data is read later.
// Returns 0 or a Win32 error.
DWORD BuildBackupRecords(const FileObject& file, bool processSecurity, BackupRecords& records);

} // namespace platform::posix
