/*
 * Counts a file's streams through the find calls, having first set the shared ForceBackupRead,
 * which keeps its value afterwards; the close follows even an unsuccessful first find.
 */
#include "bench/stream_walk.h"

#include <benchmark/benchmark.h>

#include "streams/ADSUtils.h"

namespace enumbench {

int WalkStreams(const std::u16string& path, bool backupWalk)
{
    ads::ForceBackupRead = backupWalk;
    ads::TFindStreamData data;
    int count = 0;
    for (bool more = ads::AdsFindFirst(path, data); more; more = ads::AdsFindNext(data)) {
        benchmark::DoNotOptimize(data.Size);
        ++count;
    }
    ads::AdsFindClose(data);
    return count;
}

} // namespace enumbench
