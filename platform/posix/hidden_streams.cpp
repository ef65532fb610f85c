// The note after "ok!" on volumes that keep streams out of reach: NTFS
// mounted with no way to its streams at all; ntfs-3g's attributes, which
// cannot carry a stream over 64 KiB (named, with how to see it), nor a list
// of names over 64 KiB, nor any stream of a link; and shares whose server
// gives no list of streams or whose mount maps ':' so that a listed stream
// cannot be saved.
#include "platform/hidden_streams.h"

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/dos_streams.h"
#include "platform/posix/share_mount.h"
#include "platform/posix/share_streams.h"
#include "platform/posix/stream_layout.h"
#include "platform/posix/stream_path.h"
#include "platform/wide.h"
#include "platform/win32.h"

namespace platform {

namespace {

using posix::StreamLayout;

constexpr std::u16string_view ShowingMount = u"ntfs-3g -o streams_interface=windows";
constexpr std::size_t NamesShown = 3;
constexpr std::size_t LongestNameShown = 40;

// The layout of the dropped item, or of the link itself where the link
// cannot be followed; none for a link that leads nowhere (its listing
// fails, so no note follows it).
std::optional<StreamLayout> LayoutOf(const std::string& hostPath, bool& followLinks)
{
    followLinks = true;
    auto answer = posix::ChooseStreamLayout(hostPath, true);
    if (answer.error && posix::IsUnfollowableLink(hostPath)) {
        followLinks = false;
        answer = posix::ChooseStreamLayout(hostPath, false);
    }
    if (answer.error)
        return std::nullopt;
    return answer.layout;
}

std::u16string Shortened(std::string_view name)
{
    std::u16string shown = FromUtf8(name);
    if (shown.size() > LongestNameShown) {
        std::size_t kept = LongestNameShown - 1;
        if (IsHighSurrogate(shown[kept - 1]))
            --kept; // never half a character beyond the BMP
        shown = shown.substr(0, kept) + u"\u2026";
    }
    return u"\"" + shown + u"\"";
}

// "1 stream over 64 KiB not listed ("big"); to see it, mount with …", the
// names after the first few counted only.
std::u16string LeftOutNote(const std::vector<std::string>& names)
{
    const bool one = names.size() == 1;
    std::u16string note = u" \u2013 " + Decimal(static_cast<std::int64_t>(names.size()))
        + (one ? u" stream" : u" streams") + u" over 64 KiB not listed (";
    for (std::size_t i = 0; i < names.size() && i < NamesShown; ++i)
        note += (i ? u", " : u"") + Shortened(names[i]);
    if (names.size() > NamesShown)
        note += u" and " + Decimal(static_cast<std::int64_t>(names.size() - NamesShown)) + u" more";
    note += one ? u"); to see it, mount with " : u"); to see them, mount with ";
    note += ShowingMount;
    return note;
}

std::u16string HiddenNote()
{
    return u" \u2013 named streams are hidden by this mount; mount it with " + std::u16string(ShowingMount);
}

// ntfs-3g's attributes: what they hold out of reach. Linux keeps user.*
// attributes off links, so a link's own streams cannot be reached at all.
std::u16string AttributesNote(const std::string& hostPath, bool followLinks)
{
    if (!followLinks)
        return HiddenNote();
    const auto outOfReach = posix::NtfsStreamsOutOfReach(hostPath, true);
    if (outOfReach.listTooLong)
        return u" \u2013 named streams not listed: their names are more than this mount can list; to see them, "
               u"mount with "
            + std::u16string(ShowingMount);
    return outOfReach.overLimit.empty() ? std::u16string() : LeftOutNote(outOfReach.overLimit);
}

// A share's note: none where every stream listed can be saved. The rows'
// listing just before answers for the server where it can.
std::u16string ShareNote(const std::string& hostPath)
{
    const auto answer = posix::ShareListingOf(hostPath);
    if (answer.error == E2BIG)
        return u" \u2013 the server's list of named streams is longer than this client takes; "
               u"load the cifs module with CIFSMaxBufSize=130048";
    if (answer.error)
        return u" \u2013 the server gave no list of named streams; they may be out of reach on this mount";
    if (answer.anyStream && !posix::MountReachesShareStreams(hostPath))
        return u" \u2013 named streams cannot be saved from this mount; "
               u"mount the share with -o nomapposix,noserverino";
    return {};
}

} // namespace

std::u16string HiddenStreamsNote(std::u16string_view path)
{
    if (path.empty())
        return {};
    const std::string hostPath = ToUtf8(path);
    bool followLinks = true;
    const auto layout = LayoutOf(hostPath, followLinks);
    if (layout == StreamLayout::HiddenByMount)
        return HiddenNote();
    if (layout == StreamLayout::NtfsAttributes)
        return AttributesNote(hostPath, followLinks);
    if (layout == StreamLayout::ShareStreams)
        return ShareNote(hostPath);
    return {};
}

} // namespace platform
