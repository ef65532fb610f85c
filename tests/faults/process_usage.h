// What this process holds: its open descriptors and its resident memory,
// read from /proc/self. For checks that a fault leaks nothing.
#pragma once

#include <cstddef>

namespace faults {

// Entries of /proc/self/fd (the count's own descriptor excluded).
std::size_t OpenDescriptors();

// Resident set size in bytes, from /proc/self/statm.
std::size_t ResidentBytes();

} // namespace faults
