// The files the enumeration benchmarks walk, made once on the scratch NTFS
// volume named by VELMORA_BENCH_DIR and kept there for later runs.
#pragma once

#include <string>

namespace enumbench {

// NTFS keeps one attribute-list entry of at least 32 bytes per named stream
// in a list of at most 256 KiB, so one file holds at most about 8,190 named
// streams (ntfs-3g fails the next with ERANGE). 8,000 with three-character
// names stays below that.
constexpr int ManyStreamsCount = 8000;

struct BenchFiles {
    std::string emptyFile;   // no data, no named streams
    std::string bigFile;     // a 1 GiB main stream (sparse), no named streams
    std::string manyStreams; // a short main stream and ManyStreamsCount named streams
};

// Makes what is missing; throws with the reason when it cannot.
BenchFiles PrepareBenchFiles();

} // namespace enumbench
