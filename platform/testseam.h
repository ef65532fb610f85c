// For tests only: what the stand-in reports about the operating system and
// which kernel32 functions it exports. The program never calls these.
#pragma once

#include "platform/win32.h"

namespace platform::testseam {

// GetVersionExW reports this version from now on.
void SetReportedVersion(DWORD major, DWORD minor);

// GetProcAddress fails with ERROR_PROC_NOT_FOUND for this name from now on.
void HideExport(const char* name);

// Back to the defaults: version 10.0, every export visible.
void Reset();

} // namespace platform::testseam
