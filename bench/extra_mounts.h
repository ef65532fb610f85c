// Extra mounts for the walk benchmarks: a machine that runs containers
// holds hundreds to thousands, each a line of the mount table. They are
// made in a private mount namespace of the benchmark's own, which ends
// with it.
#pragma once

#include <string>

namespace enumbench {

// The extra mounts asked for (VELMORA_BENCH_MOUNTS), 0 when none is.
int ExtraMountsAsked();

// Enters a private mount namespace: empty, or why it cannot (it needs
// root).
std::string EnterPrivateMountNamespace();

// Mounts `count` small tmpfs side by side; throws std::runtime_error with
// the reason when one cannot be made.
void MakeExtraMounts(int count);

} // namespace enumbench
