// The files the enumeration benchmarks walk, made once on the scratch NTFS
// volume named by VELMORA_BENCH_DIR and kept there for later runs.
#pragma once

#include <string>

namespace enumbench {

constexpr int ManyStreamsCount = 10000;

struct BenchFiles {
    std::string emptyFile;   // no data, no named streams
    std::string bigFile;     // a 1 GiB main stream (sparse), no named streams
    std::string manyStreams; // a short main stream and ManyStreamsCount named streams
};

// Makes what is missing; throws with the reason when it cannot.
BenchFiles PrepareBenchFiles();

} // namespace enumbench
