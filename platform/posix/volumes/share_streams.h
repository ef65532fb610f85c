// The named streams of a file or folder on a share mounted by the kernel's
// SMB client, as the server lists them: the client's query-info
// passthrough ioctl (CIFS_QUERY_INFO) asks for FileStreamInformation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/volumes/walk_memo.h"
#include "platform/posix/win32_api.h"

namespace platform::posix {

struct ShareStream {
    std::string name; // UTF-8, without the colons and type
    LONGLONG size = 0;
};

// The named data streams in a FILE_STREAM_INFORMATION answer, in its
// order: entries of NextEntryOffset (u32, 0 on the last), StreamNameLength
// (u32, bytes), StreamSize (i64), StreamAllocationSize (i64) and the
// UTF-16LE name ":name:$DATA". The main stream ("::$DATA"), other types,
// negative sizes and names Windows cannot hold are left out; reading stops
// at the first entry that does not fit the answer, or whose successor
// would overlap it. The main stream's size, where the answer lists it,
// goes to `mainSize` when one is given.
std::vector<ShareStream> ParseFileStreamInformation(std::string_view answer,
                                                    std::optional<LONGLONG>* mainSize = nullptr);

// Room for one answer of the passthrough call, aligned for its head.
class QueryRoom {
public:
    explicit QueryRoom(std::size_t capacity);
    std::size_t capacity() const { return capacity_; }
    void* call() { return words_.data(); }
    std::string_view Answer(std::size_t length) const;

private:
    std::vector<std::uint64_t> words_;
    std::size_t capacity_ = 0;
};

// The room one query asks for: as much as the client takes.
std::size_t ShareAnswerRoom();

// One FileStreamInformation query of the open file fd into `room`: the
// answer's length, or -1 with errno set.
long QueryFileStreamInformation(int fd, QueryRoom& room);

struct ShareStreamsAnswer {
    // errno when the client or the server refused the query: E2BIG when
    // the server's list is longer than the client takes.
    int error = 0;
    std::vector<ShareStream> streams;
    // The main stream's size as the server gives it (a file's; a folder
    // has none): the client's own may be a stream's, cached under the
    // server's id of the file.
    std::optional<LONGLONG> mainSize;
};

// The named streams of the file or folder at hostPath, in one query.
ShareStreamsAnswer QueryShareStreams(const std::string& hostPath);
// The same for an open file or folder.
ShareStreamsAnswer QueryShareStreams(int fd);

// The query of a listing of the item's rows (through fd when it is open,
// else by its path): what the server answered is kept for the
// ShareListingOf that follows, so that a drop asks the server once.
ShareStreamsAnswer ListShareStreams(const std::string& hostPath, int fd = -1);

// Whether the server lists the streams of the item at hostPath, and any:
// the last listing of the same unchanged item on this thread answers, once;
// else a query now.
ShareListingSeen ShareListingOf(const std::string& hostPath);

} // namespace platform::posix
