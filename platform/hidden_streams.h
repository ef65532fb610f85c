// Whether the volume under a path keeps named streams it holds out of
// reach: NTFS mounted so that it shows none, or ntfs-3g's attributes, which
// cannot carry a stream over 64 KiB. Linux only; Windows always shows them.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// A note to put after the status "ok!" when `path` lies on such a volume
// (naming the streams left out of its listing, if that is all), telling
// how to mount it so that its streams show; empty everywhere else.
std::u16string HiddenStreamsNote(std::u16string_view path);

} // namespace platform
