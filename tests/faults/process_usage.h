// What this process holds: its open descriptors and its resident memory,
// read from /proc/self. For checks that a fault leaks nothing.
#pragma once

#include <cstddef>

namespace faults {

// Descriptors of this process open on files and folders of the tests'
// own (those of a volume detached meanwhile included). What the window
// system may open at any moment does not count: its connections, pipes and
// event descriptors, and files in the system's own folders and the home
// folder's hidden ones (fonts, caches, settings).
std::size_t OpenDescriptors();

// Resident set size in bytes, from /proc/self/statm.
std::size_t ResidentBytes();

} // namespace faults
