// The notes of NTFS volumes that keep streams out of reach, with the
// mount that shows them.
#pragma once

#include <string>
#include <string_view>

namespace platform::posix {

// How to mount NTFS so that every stream shows.
constexpr std::u16string_view ShowingMount = u"ntfs-3g -o streams_interface=windows";

// " – named streams are hidden by this mount; mount it with …".
std::u16string HiddenByMountNote();

} // namespace platform::posix
