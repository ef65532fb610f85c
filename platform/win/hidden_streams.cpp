#include "platform/hidden_streams.h"

namespace platform {

// Windows shows the named streams of every NTFS volume.
std::u16string HiddenStreamsNote(std::u16string_view) { return {}; }

} // namespace platform
