#!/usr/bin/env bash
# Checks that a Windows executable imports system DLLs only: the run-time
# libraries are linked in, so it runs alone.
#   scripts/windows-imports.sh FILE.exe
set -eu
exe=$1
system='^(KERNEL32|USER32|GDI32|COMCTL32|SHELL32|OLE32|OLEAUT32|ADVAPI32|COMDLG32|SHLWAPI|VERSION|msvcrt|UxTheme)\.dll$'
imports=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p')
stray=$(echo "$imports" | grep -viE "$system" || true)
if [ -n "$stray" ]; then
  echo "$exe imports DLLs that are not the system's:" >&2
  echo "$stray" >&2
  exit 1
fi
echo "$exe imports only:" $imports
