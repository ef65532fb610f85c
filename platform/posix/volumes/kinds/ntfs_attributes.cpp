// ntfs-3g or lowntfs-3g with streams_interface=xattr (their default):
// stream NAME is the attribute "user.NAME", its value the bytes. Linux
// reads no value over 64 KiB, nor a list of names over 64 KiB, and keeps
// user.* attributes off links: the note names what is left out and the
// mount that shows it.
#include <vector>

#include "platform/posix/volumes/attribute_store.h"
#include "platform/posix/volumes/ntfs_notes.h"
#include "platform/wide.h"

namespace platform::posix {

namespace {

constexpr std::size_t NamesShown = 3;
constexpr std::size_t LongestNameShown = 40;

using Store = AttributeStoreOperations<AttributeForm::Ntfs>;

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

// What the attributes hold out of reach. A link's own streams cannot be
// reached at all.
std::u16string AttributesNote(const std::string& itemPath, bool followLinks)
{
    if (!followLinks)
        return HiddenByMountNote();
    const auto outOfReach = NtfsStreamsOutOfReach(itemPath, true);
    if (outOfReach.listTooLong)
        return u" \u2013 named streams not listed: their names are more than this mount can list; to see them, "
               u"mount with "
            + std::u16string(ShowingMount);
    return outOfReach.overLimit.empty() ? std::u16string() : LeftOutNote(outOfReach.overLimit);
}

} // namespace

extern const VolumeKind NtfsAttributesKind{
    .name = "ntfs-3g streams_interface=xattr",
    .listStreams = Store::ListStreams,
    .colonReachesStream = ColonNeverReachesStream,
    .resolveStream = Store::ResolveStream,
    .streamsOfNewFiles = false,
    .openStream = Store::OpenStream,
    .readStreamBytes = Store::ReadStreamBytes,
    .statusNote = AttributesNote,
    .keepsShareModes = true,
};

} // namespace platform::posix
