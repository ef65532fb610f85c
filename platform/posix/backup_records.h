// The records of a backup stream (WIN32_STREAM_ID): which records a file
// or folder yields, in which order, and the bytes of their heads.
#pragma once

#include <string>
#include <vector>

#include "platform/posix/file_object.h"

namespace platform::posix {

constexpr std::size_t StreamHeadSize = 20;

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
    std::u16string name; // without NUL; empty for most ids
    Source source = Source::Bytes;
    std::string bytes;      // Source::Bytes
    std::string streamPath; // Source::NamedStream
    std::string attribute;  // Source::Attribute: the attribute of the opened file
};

// The 20-byte head (little-endian) followed by the UTF-16LE name, written
// over `head` (whose room is reused).
void EncodeRecordHead(const BackupRecord& record, std::string& head);

// The records of an opened file, folder or stream: [security data when
// asked], main data (files only), [extended attributes], [object id], then
// each named stream. Sizes and names are taken now; data is read later.
// Returns 0 or a Win32 error.
DWORD BuildBackupRecords(const FileObject& file, bool processSecurity, std::vector<BackupRecord>& records);

} // namespace platform::posix
