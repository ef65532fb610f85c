# shellcheck shell=bash
# Sourced by the scripts that build velmora.exe and run it under Wine: how
# the Windows build is configured and how Wine is set up, said once.

wine=/usr/lib/wine/wine64
windows_source=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Configures the MinGW-w64 build in folder $1 (the tests, the benchmarks,
# warnings as errors; run through Wine when CTest runs them).
configure_windows_build() {
  cmake -S "$windows_source" -B "$1" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$windows_source/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$windows_source/scripts/wine-run.sh" \
    -DVELMORA_GUI=ON -DVELMORA_BENCH=ON \
    -DVELMORA_GTEST_SOURCE_DIR=/usr/src/googletest
}

# Wine in prefix $1: 64-bit only, quiet, and no offer to install its .NET
# or HTML engines.
use_wine_prefix() {
  export WINEPREFIX="$1" WINEARCH=win64 WINEDEBUG=-all WINELOADER=$wine
  export WINEDLLOVERRIDES="mscoree,mshtml="
}

# Makes the prefix chosen with use_wine_prefix unless it is there already.
make_wine_prefix() {
  [ -f "$WINEPREFIX/system.reg" ] && return
  mkdir -p "$WINEPREFIX"
  "$wine" wineboot -i >/dev/null 2>&1
}

# Lets the prefix's Tahoma borrow the characters it lacks (CJK stream
# names) from WenQuanYi Micro Hei (fonts-wqy-microhei, found through
# fontconfig), as Windows links its own CJK fonts in. Wine then draws all
# Tahoma text in that font's Latin letters, which are narrower: for the
# pictures and for running the program, not for the window tests, which
# measure captions in Wine's own Tahoma.
link_cjk_font() {
  grep -q 'wqy-microhei' "$WINEPREFIX/system.reg" 2>/dev/null ||
    "$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
      /v Tahoma /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei' /f >/dev/null 2>&1
}
