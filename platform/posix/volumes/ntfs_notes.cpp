/*
 * Joins a fixed sentence with the mount command from the header's ShowingMount.
 */
#include "platform/posix/volumes/ntfs_notes.h"

namespace platform::posix {

std::u16string HiddenByMountNote()
{
    return u" \u2013 named streams are hidden by this mount; mount it with " + std::u16string(ShowingMount);
}

} // namespace platform::posix
