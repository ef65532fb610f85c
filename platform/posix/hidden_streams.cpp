// The note after "ok!": what the dropped item's kind of volume keeps out
// of reach (choose_kind.h).
#include "platform/hidden_streams.h"

#include "platform/posix/stream_path.h"
#include "platform/posix/volumes/choose_kind.h"
#include "platform/wide.h"

namespace platform {

std::u16string HiddenStreamsNote(std::u16string_view path)
{
    if (path.empty())
        return {};
    const std::string hostPath = ToUtf8(path);
    // A link the volume cannot follow is asked itself; a link that leads
    // nowhere gets no note (its listing fails).
    bool followLinks = true;
    auto choice = posix::ChooseVolumeKind(hostPath, true);
    if (choice.error && posix::IsUnfollowableLink(hostPath)) {
        followLinks = false;
        choice = posix::ChooseVolumeKind(hostPath, false);
    }
    if (choice.error)
        return {};
    return choice.kind->statusNote(hostPath, followLinks);
}

} // namespace platform
