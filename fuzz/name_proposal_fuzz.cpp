// The save dialog's name proposal over arbitrary display names: it never
// holds a character a file name may not hold nor one that cannot be seen,
// proposing again changes nothing, and for a display name made of a file
// name and a stream name it is the file name, a dot and the stream name,
// less forbidden and unseen characters.
//
// Input: UTF-16 units. A NUL unit, where there is one, splits it into a
// file name and a stream name.
#include <cstdint>
#include <cstring>
#include <string>

#include "dialogs/savename.h"
#include "fuzz/fuzz_check.h"
#include "shared/file_name_check.h"
#include "shared/shown_text.h"

namespace {

std::u16string WithoutForbidden(const std::u16string& text)
{
    std::u16string kept;
    for (char16_t c : text) {
        if (!shared::HasInvalidFileNameChar(std::u16string_view(&c, 1)))
            kept += c;
    }
    return kept;
}

void CheckAnyName(const std::u16string& display)
{
    const std::u16string proposal = dialogs::ProposedSaveName(display);
    FUZZ_CHECK(!shared::HasInvalidFileNameChar(proposal));
    FUZZ_CHECK(shared::WithoutUnseen(proposal) == proposal);
    FUZZ_CHECK(proposal.size() <= display.size());
    FUZZ_CHECK(dialogs::ProposedSaveName(proposal) == proposal);
    if (!shared::HasInvalidFileNameChar(display))
        FUZZ_CHECK(proposal == shared::WithoutUnseen(display));
}

// How the main window builds a display name: the item's file-name part,
// then the stream's name as listed (":" name ":$DATA").
void CheckStreamName(const std::u16string& file, const std::u16string& stream)
{
    const std::u16string fileName = WithoutForbidden(file);
    const std::u16string streamName = WithoutForbidden(stream);
    // A stream name that starts with "$DATA" gives up its first ":$DATA"
    // at the separating colon: the rule takes the first occurrence.
    if (streamName.starts_with(u"$DATA"))
        return;
    const std::u16string proposal = dialogs::ProposedSaveName(fileName + u":" + streamName + u":$DATA");
    FUZZ_CHECK(proposal == shared::WithoutUnseen(fileName + u"." + streamName));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::u16string units(size / 2, u'\0');
    if (!units.empty())
        std::memcpy(units.data(), data, units.size() * 2);
    CheckAnyName(units);
    if (const auto nul = units.find(u'\0'); nul != std::u16string::npos)
        CheckStreamName(units.substr(0, nul), units.substr(nul + 1));
    return 0;
}
