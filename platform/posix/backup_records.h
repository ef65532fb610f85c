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
    Span name; // in names, without NUL; empty for most ids
    Source source = Source::Bytes;
    // In text: the data (Bytes), the stream's path (NamedStream) or the
    // attribute of the opened file (Attribute).
    Span detail;
};

// The records with their names and details kept in two buffers, so a
// file's thousand streams cost no allocation each.
struct BackupRecords {
    std::vector<BackupRecord> list;
    std::u16string names;
    std::string text; // each detail followed by a NUL
    // The kind of volume that reads the Attribute records' data.
    const VolumeKind* kind = nullptr;

    std::u16string_view Name(const BackupRecord& record) const
    {
        return std::u16string_view(names).substr(record.name.at, record.name.size);
    }
    std::string_view Detail(const BackupRecord& record) const
    {
        return std::string_view(text).substr(record.detail.at, record.detail.size);
    }
    // The detail as a NUL-terminated string.
    const char* DetailText(const BackupRecord& record) const { return text.c_str() + record.detail.at; }
};

// The 20-byte head (little-endian) followed by the UTF-16LE name, written
// over `head` (whose room is reused).
void EncodeRecordHead(const BackupRecord& record, std::u16string_view name, std::string& head);

// The records of an opened file, folder or stream: [security data when
// asked], main data (files only), [extended attributes], [object id], then
// each named stream. Sizes and names are taken now; data is read later.
// Returns 0 or a Win32 error.
DWORD BuildBackupRecords(const FileObject& file, bool processSecurity, BackupRecords& records);

} // namespace platform::posix
