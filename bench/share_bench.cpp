// A whole walk over a file carrying 1,000 streams on a share mounted by the
// kernel's SMB client, under either strategy, against the bare calls any
// lister of them must make: a stat for the main stream and one
// FileStreamInformation query through the client's passthrough (an open,
// the call, a close). Measured in pairs in the same run, inside the test
// machine (scripts/bench.sh smb-share): the server keeps the streams in
// Samba's attributes of a file in VELMORA_BENCH_DIR, its share's folder,
// mounted at VELMORA_BENCH_SHARE.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench/attribute_file.h"
#include "bench/enumeration_pairs.h"
#include "bench/stream_walk.h"
#include "platform/hidden_streams.h"
#include "platform/posix/volumes/share_streams.h"
#include "platform/win32.h"

namespace {

constexpr int StreamCount = 1000;
constexpr std::string_view FileName = "many-share-streams.txt";
std::string onShare;

std::string PrepareFile()
{
    using namespace std::string_view_literals;
    enumbench::MakeAttributeFile({"smb-share", FileName, "user.DosStream.", ":$DATA", "8 bytes!\0"sv,
                                  "the share's folder on a file system that holds 1,000 attributes a file"},
                                 StreamCount);
    const char* share = std::getenv("VELMORA_BENCH_SHARE");
    if (!share)
        throw std::runtime_error("VELMORA_BENCH_SHARE names no mounted share");
    return std::string(share) + "/" + std::string(FileName);
}

// The main stream's stat and one query; the streams answered for.
int BareCalls(const std::string& file, platform::posix::QueryRoom& room)
{
    struct stat st {};
    int count = ::stat(file.c_str(), &st) == 0 ? 1 : 0;
    benchmark::DoNotOptimize(st.st_size);
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    const long length = fd < 0 ? -1 : platform::posix::QueryFileStreamInformation(fd, room);
    if (fd >= 0)
        ::close(fd);
    if (length < 0)
        return 0;
    // The entries, counted along their NextEntryOffset chain (the main stream's included).
    const std::string_view answer = room.Answer(static_cast<std::size_t>(length));
    std::uint32_t next = 0;
    for (std::size_t at = 0; at + 4 <= answer.size(); at += next) {
        std::memcpy(&next, answer.data() + at, 4);
        ++count;
        if (next == 0)
            break;
    }
    return count - 1;
}

void WalkAgainstBareCalls(benchmark::State& state, const std::string& name, bool backupWalk)
{
    const std::u16string path = platform::FromUtf8(onShare);
    platform::posix::QueryRoom room(platform::posix::ShareAnswerRoom());
    enumbench::RunPairs(
        state, name, [&] { enumbench::CheckCount(state, enumbench::WalkStreams(path, backupWalk), StreamCount + 1); },
        [&] { enumbench::CheckCount(state, BareCalls(onShare, room), StreamCount + 1); });
}

void BM_FindStreamWalkOnShareAgainstBareCalls(benchmark::State& state) { WalkAgainstBareCalls(state, __func__, false); }

void BM_BackupWalkOnShareAgainstBareCalls(benchmark::State& state) { WalkAgainstBareCalls(state, __func__, true); }

// A drop under the find-stream functions: the rows, then the status note
// (which the rows' own answer serves).
void BM_DropOnShareAgainstBareCalls(benchmark::State& state)
{
    const std::u16string path = platform::FromUtf8(onShare);
    platform::posix::QueryRoom room(platform::posix::ShareAnswerRoom());
    enumbench::RunPairs(
        state, __func__,
        [&] {
            enumbench::CheckCount(state, enumbench::WalkStreams(path, false), StreamCount + 1);
            benchmark::DoNotOptimize(platform::HiddenStreamsNote(path));
        },
        [&] { enumbench::CheckCount(state, BareCalls(onShare, room), StreamCount + 1); });
}

BENCHMARK(BM_FindStreamWalkOnShareAgainstBareCalls)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BackupWalkOnShareAgainstBareCalls)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DropOnShareAgainstBareCalls)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

const std::vector<enumbench::PairGoal> goals = {
    {"find-stream walk, 1,000 share streams / bare calls", "BM_FindStreamWalkOnShareAgainstBareCalls", 1.10},
    {"backup walk, 1,000 share streams / bare calls", "BM_BackupWalkOnShareAgainstBareCalls", 1.10},
    {"drop (rows and note), 1,000 share streams / bare calls", "BM_DropOnShareAgainstBareCalls", 1.10},
};

} // namespace

int main(int argc, char** argv)
{
    return enumbench::RunWalkBenchmarks(argc, argv, "share_bench", [] { onShare = PrepareFile(); }, goals);
}
