#!/usr/bin/env bash
# Makes the Windows download (the velmora_zip target) and checks what a
# user unpacks: velmora.exe stripped, README.txt, LICENSE.txt (MIT) and
# NOTICES.txt with the MinGW-w64 and GCC run-time notices, the texts with
# Windows line ends throughout.
#   check-download.sh SOURCE_DIR BUILD_DIR VERSION
set -eu
source=$1 build=$2 version=$3
fail() { echo "download: $*" >&2; exit 1; }

cmake --build "$build" --target velmora_zip >/dev/null || fail "building velmora_zip failed"
folder=velmora-$version-win64
unpacked=$build/download-check
rm -rf "$unpacked"
mkdir -p "$unpacked"
unzip -q "$build/$folder.zip" -d "$unpacked"

entries=$(cd "$unpacked" && find . -type f | sort | tr '\n' ' ')
expected="./$folder/LICENSE.txt ./$folder/NOTICES.txt ./$folder/README.txt ./$folder/velmora.exe "
[ "$entries" = "$expected" ] || fail "the zip holds $entries, not $expected"

# Every line ends in CR LF, and the text is the given one with LF ends.
windows_text() {
  local file=$unpacked/$folder/$1
  grep -q $'\r$' "$file" || fail "$1 has no Windows line end"
  ! grep -q $'[^\r]$\|^$' "$file" || fail "$1 has a line ended by LF alone"
  [ "$(tail -c 1 "$file" | od -An -c | tr -d ' ')" = '\n' ] || fail "$1 does not end with a line end"
  tr -d '\r' <"$file"
}

windows_text README.txt | head -1 | grep -q '^Velmora [0-9.]* for Windows' || fail "README.txt is not Velmora's readme"
windows_text LICENSE.txt | cmp -s - "$source/LICENSE" || fail "LICENSE.txt is not the project's licence"
head -1 "$source/LICENSE" | grep -q '^MIT License' || fail "the project's licence is not MIT's"

# Each notice whole, as its package carries it: the MinGW-w64 run-time
# (C run-time, winpthreads) and GCC's (libgcc, libstdc++).
notices=$(windows_text NOTICES.txt)
for package in mingw-w64-x86-64-dev gcc-mingw-w64-x86-64-posix; do
  [[ "$notices" == *"$(cat /usr/share/doc/$package/copyright)"* ]] ||
    fail "NOTICES.txt lacks the notice of $package"
done
for phrase in "GCC RUNTIME LIBRARY EXCEPTION" "mingw-w64-libraries/winpthreads" "ZPL-2.1"; do
  grep -qF "$phrase" <<<"$notices" || fail "NOTICES.txt does not mention $phrase"
done

# The program, stripped of its debugging information.
exe=$unpacked/$folder/velmora.exe
[ "$(head -c 2 "$exe")" = MZ ] || fail "velmora.exe is not a Windows program"
! x86_64-w64-mingw32-objdump -h "$exe" | grep -q '\.debug' || fail "velmora.exe in the zip is not stripped"
echo "download: $(cd "$unpacked" && echo $entries)"
