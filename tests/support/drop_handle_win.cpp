#include "tests/support/drop_handle.h"

#include <algorithm>

#include "platform/shell.h"

namespace testsupport {

namespace {
std::vector<HGLOBAL> made;
} // namespace

HDROP NewDropHandle(const std::vector<std::u16string>& paths)
{
    HDROP drop = platform::NewDropBlock(paths);
    if (drop)
        made.push_back(drop);
    return drop;
}

// DragFinish frees the block; a freed handle has no size any more.
std::size_t UnfinishedDropHandles()
{
    made.erase(std::remove_if(made.begin(), made.end(), [](HGLOBAL h) { return GlobalSize(h) == 0; }),
               made.end());
    return made.size();
}

bool DropCanHoldEmptyItems() { return false; }

} // namespace testsupport
