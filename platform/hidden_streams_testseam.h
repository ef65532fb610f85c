// For tests only: the file-system type the stand-in reads for a path, and
// the mount table it reads, for drivers that cannot be loaded on the test
// machine. The program never calls this.
#pragma once

#include <string>

namespace platform::testseam {

// Every path and open file is taken to be on a file system of this statfs
// type (f_type) from now on; 0 asks the system again.
void ReportFileSystemType(long type);

// The mount table is read from this file (in /proc/self/mountinfo's form),
// again at every look-up, from now on; empty reads the kernel's again.
void ReadMountTableFrom(std::string path);

} // namespace platform::testseam
