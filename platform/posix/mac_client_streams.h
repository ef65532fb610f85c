// The streams a Samba server keeps for its Mac clients (vfs_fruit), stacked
// on the store of user.DosStream.* attributes (dos_streams.h). A Mac writes
// a file's Finder info as the stream AFP_AfpInfo and its resource fork as
// AFP_Resource. Where the server keeps them depends on its settings, which
// the disk itself tells:
//   fruit:metadata = netatalk  the Finder-info entry of an AppleDouble
//                              header in "user.org.netatalk.Metadata"
//   fruit:metadata = stream    user.DosStream.AFP_AfpInfo, 60 bytes
//   fruit:resource = file      the resource-fork entry of the AppleDouble
//                              file "._name" beside a file
//   fruit:resource = stream    user.DosStream.AFP_Resource
//   fruit:resource = xattr     nothing the server reads on Linux
// Where both forms are on disk, the server's defaults (netatalk, file) are
// taken, and the store's attribute of that name is not a stream.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/dos_streams.h"

namespace platform::posix {

// The store's own walk of the item's user.DosStream.* attributes.
using StoreWalk = std::function<int(const DosStreamVisitor& visit)>;

// Hands `visit` the store's streams that the server lists (the Mac streams
// it keeps elsewhere left out, as it leaves out an AFP_AfpInfo that is not
// 60 bytes and an empty AFP_Resource), then AFP_AfpInfo and AFP_Resource
// where the server keeps them outside the store: the server's order.
int VisitMacClientStreams(const std::string& hostPath, bool followLinks, const DosStreamVisitor& visit,
                          const StoreWalk& next);

// The attribute (or the AppleDouble file's mark) that holds stream `name`,
// for AFP_AfpInfo and AFP_Resource; other names are the store's (`next`).
std::optional<std::string> FindMacClientStream(const std::string& hostPath, std::string_view name,
                                               const std::function<std::optional<std::string>()>& next);

// The bytes of a Mac stream kept outside the store, as the server serves
// them; none (not this layer's) for any other attribute.
struct MacStreamBytes {
    std::optional<std::string> bytes; // none with errno set when it cannot be read
};
std::optional<MacStreamBytes> ReadMacClientStream(const std::string& hostPath, std::string_view attribute);

// What of the item's Mac streams the server keeps but cannot read (so that
// no row is listed for them): a metadata attribute that is no AppleDouble
// header it reads, an AppleDouble file "._name" that is none or cannot be
// opened.
struct MacStreamsOutOfReach {
    bool metadataUnreadable = false;
    bool sidecarUnreadable = false;
    int sidecarError = 0;    // errno when "._name" could not be read; 0 when it holds no such header
    std::string sidecarName; // "._name"
    bool operator==(const MacStreamsOutOfReach&) const = default;
};
MacStreamsOutOfReach MacClientStreamsOutOfReach(const std::string& hostPath, bool followLinks);

} // namespace platform::posix
