// What the two kinds that keep streams in attributes of their items share
// (a file server's, ntfs-3g's; dos_streams.h): their listing, how a stream
// path finds its attribute, and the open, for reading only, as a snapshot
// of its bytes taken at the open.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/posix/volumes/dos_streams.h"
#include "platform/posix/volumes/volume_kind.h"

namespace platform::posix {

// The main stream, then each stream kept in the form's attributes.
int ListAttributeStore(AttributeForm form, const VolumeItem& item, const StreamVisitor& visit);

// The attribute that holds the named stream `parsed`; ERROR_INVALID_NAME
// where none does (or for any other stream path, or a reparse point the
// volume cannot follow), ERROR_ACCESS_DENIED where it may not be read.
DWORD ResolveAttributeStore(AttributeForm form, const ParsedStreamPath& parsed, const StreamItem& item,
                            ResolvedPath& out);

// Writing, truncating or creating such a stream fails with
// ERROR_INVALID_NAME, as any stream path does on a file system without
// named streams; a stream removed since it was found gives
// ERROR_FILE_NOT_FOUND, one that may not be read ERROR_ACCESS_DENIED, one
// over the 64 KiB Linux reads ERROR_FILE_TOO_LARGE.
OpenResult OpenAttributeStore(AttributeForm form, const ResolvedPath& path, const OpenRequest& request);

// The same open of a stream whose bytes `readBytes` gives (nullopt with
// errno set where they cannot be read); it is called only for an open that
// reads. For kinds whose streams are made of what an item keeps elsewhere.
OpenResult OpenStreamSnapshot(const ResolvedPath& path, const OpenRequest& request,
                              const std::function<std::optional<std::string>()>& readBytes);

// The operations of a kind whose streams are attributes of this form.
template <AttributeForm Form>
struct AttributeStoreOperations {
    static int ListStreams(const VolumeItem& item, const StreamVisitor& visit)
    {
        return ListAttributeStore(Form, item, visit);
    }
    static DWORD ResolveStream(const ParsedStreamPath& parsed, const StreamItem& item, ResolvedPath& out)
    {
        return ResolveAttributeStore(Form, parsed, item, out);
    }
    static OpenResult OpenStream(const ResolvedPath& path, const OpenRequest& request)
    {
        return OpenAttributeStore(Form, path, request);
    }
    static std::optional<std::string> ReadStreamBytes(const std::string& itemPath, const char* attribute)
    {
        return ReadAttributeStreamBytes(Form, itemPath, attribute);
    }
};

} // namespace platform::posix
