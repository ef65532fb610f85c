/*
 * Derives a proposed file name by successive edits to a copy of the display name.
 */
#include "dialogs/savename.h"

#include "shared/file_name_check.h"
#include "shared/shown_text.h"

namespace dialogs {

std::u16string ProposedSaveName(const std::u16string& displayName)
{
    std::u16string name = displayName;
    const std::u16string dataType = u":$DATA";
    if (const auto at = name.find(dataType); at != std::u16string::npos)
        name.erase(at, dataType.size());
    // Has to precede the filter below, which would drop this colon without leaving a dot. Later
    // colons are dropped there: "a.txt:b:c" gives "a.txt.bc".
    if (const auto colon = name.find(u':'); colon != std::u16string::npos)
        name[colon] = u'.';
    std::u16string proposal;
    for (const char16_t c : name)
        if (!shared::HasInvalidFileNameChar(std::u16string_view(&c, 1)))
            proposal += c;
    return shared::WithoutUnseen(proposal);
}

} // namespace dialogs
