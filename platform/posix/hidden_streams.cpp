// The note after "ok!" on volumes that keep streams out of reach: NTFS
// mounted with no way to its streams at all, ntfs-3g's attributes, which
// cannot carry a stream over 64 KiB (named, with how to see it), and
// shares whose server gives no list of streams or whose mount maps ':' so
// that a listed stream cannot be saved.
#include "platform/hidden_streams.h"

#include <cerrno>
#include <string>
#include <vector>

#include "platform/posix/dos_streams.h"
#include "platform/posix/share_mount.h"
#include "platform/posix/share_streams.h"
#include "platform/posix/stream_layout.h"
#include "platform/wide.h"
#include "platform/win32.h"

namespace platform {

namespace {

using posix::StreamLayout;

constexpr std::u16string_view ShowingMount = u"ntfs-3g -o streams_interface=windows";
constexpr std::size_t NamesShown = 3;
constexpr std::size_t LongestNameShown = 40;

// The layout of the dropped item, or of the link itself where the link
// cannot be followed (a reparse point ntfs-3g cannot follow answers for
// itself).
posix::LayoutAnswer LayoutOf(const std::string& hostPath, bool& followLinks)
{
    followLinks = true;
    const auto answer = posix::ChooseStreamLayout(hostPath, true);
    if (!answer.error)
        return answer;
    followLinks = false;
    return posix::ChooseStreamLayout(hostPath, false);
}

std::u16string Shortened(std::string_view name)
{
    std::u16string shown = FromUtf8(name);
    if (shown.size() > LongestNameShown)
        shown = shown.substr(0, LongestNameShown - 1) + u"\u2026";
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

std::vector<std::string> StreamsLeftOut(const std::string& hostPath, bool followLinks)
{
    std::vector<std::string> names;
    posix::VisitAttributeStreams(
        StreamLayout::NtfsAttributes, hostPath, followLinks, [](std::string_view, std::string_view, LONGLONG) {},
        [&](std::string_view name) { names.emplace_back(name); });
    return names;
}

// A share's note: none where every stream listed can be saved.
std::u16string ShareNote(const std::string& hostPath)
{
    const auto answer = posix::QueryShareStreams(hostPath);
    if (answer.error == E2BIG)
        return u" \u2013 the server's list of named streams is longer than this client takes; "
               u"load the cifs module with CIFSMaxBufSize=130048";
    if (answer.error)
        return u" \u2013 the server gave no list of named streams; they may be out of reach on this mount";
    if (!answer.streams.empty() && posix::MountMapsColons(hostPath))
        return u" \u2013 named streams cannot be saved from this mount, which maps ':' in names; "
               u"mount the share with -o nomapposix";
    return {};
}

} // namespace

std::u16string HiddenStreamsNote(std::u16string_view path)
{
    if (path.empty())
        return {};
    const std::string hostPath = ToUtf8(path);
    bool followLinks = true;
    const auto where = LayoutOf(hostPath, followLinks);
    if (where.error)
        return {};
    if (where.layout == StreamLayout::HiddenByMount)
        return u" \u2013 named streams are hidden by this mount; mount it with " + std::u16string(ShowingMount);
    if (where.layout == StreamLayout::ShareStreams)
        return ShareNote(hostPath);
    if (where.layout != StreamLayout::NtfsAttributes)
        return {};
    const auto leftOut = StreamsLeftOut(hostPath, followLinks);
    return leftOut.empty() ? std::u16string() : LeftOutNote(leftOut);
}

} // namespace platform
