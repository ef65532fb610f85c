// For tests only: the file-system type the stand-in reads for a path, for
// drivers that cannot be loaded on the test machine. The program never
// calls this.
#pragma once

namespace platform::testseam {

// Every path and open file is taken to be on a file system of this statfs
// type (f_type) from now on; 0 asks the system again.
void ReportFileSystemType(long type);

} // namespace platform::testseam
