// A find handle: the entries a search found when it began, handed out one
// at a time by the FindFirst…W function that opened it and the FindNext…W
// that follows it, until FindClose ends it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/posix/errors.h"
#include "platform/posix/handles.h"

namespace platform::posix {

template <typename Entry, KernelObject::Kind FindKind, typename Text>
struct FindObject : KernelObject {
    static constexpr Kind ObjectKind = FindKind;
    FindObject(std::vector<Entry> found, Text foundText)
        : KernelObject(ObjectKind), entries(std::move(found)), text(std::move(foundText))
    {
    }
    std::vector<Entry> entries;
    Text text; // what the entries name or point into, kept with them
    std::size_t next = 0;
};

// Opens a find handle over `entries` (and the text they name) and fills
// `out` with the first, as fill(entry, out, text) does; with none it fails
// with `noneError`.
template <KernelObject::Kind FindKind, typename Entry, typename Text = std::u16string, typename Out, typename Fill>
HANDLE OpenFindHandle(std::vector<Entry> entries, Text text, DWORD noneError, Out* out, Fill fill)
{
    if (entries.empty())
        return Fail(noneError, INVALID_HANDLE_VALUE);
    auto find = std::make_shared<FindObject<Entry, FindKind, Text>>(std::move(entries), std::move(text));
    fill(find->entries[find->next++], out, find->text);
    SetLastError(ERROR_SUCCESS);
    return InsertHandle(std::move(find));
}

// Fills `out` with the next entry of a find handle of this kind (opened
// with that Entry and Text); past the last it fails with `endError`.
template <KernelObject::Kind FindKind, typename Entry, typename Text = std::u16string, typename Out, typename Fill>
BOOL NextFromFindHandle(HANDLE handle, DWORD endError, Out* out, Fill fill)
{
    auto* const find = static_cast<FindObject<Entry, FindKind, Text>*>(LookupHandleOnThisThread(handle, FindKind));
    if (!find)
        return Fail(ERROR_INVALID_HANDLE, FALSE);
    if (!out)
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    if (find->next >= find->entries.size())
        return Fail(endError, FALSE);
    fill(find->entries[find->next++], out, find->text);
    return TRUE;
}

} // namespace platform::posix
