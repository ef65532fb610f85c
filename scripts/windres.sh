#!/usr/bin/env bash
# MinGW-w64's windres as the Windows build calls it (CMAKE_RC_COMPILER,
# arguments as windres takes them). windres hands its input and include
# folders to the preprocessor through sh without quoting them, so a path
# holding a quote, a $ or a space breaks the build. Each such folder is
# given to it through a link of this run's own with a plain name; the files
# the resources name are found through the links as well.
set -u
work=$(mktemp -d "/tmp/windres.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

# The folder, or a plain-named link to it in the run's own folder.
plain_folder() {
  local link
  case $1 in
  *[!A-Za-z0-9._/+-]*)
    link=$(mktemp -u "$work/XXXXXX") && ln -s "$1" "$link" && echo "$link"
    ;;
  *) echo "$1" ;;
  esac
}

args=()
while [ $# -gt 0 ]; do
  case $1 in
  -I | --include-dir) args+=("$1" "$(plain_folder "$2")") && shift ;;
  -I*) args+=("-I$(plain_folder "${1#-I}")") ;;
  *.rc) args+=("$(plain_folder "$(dirname "$1")")/$(basename "$1")") ;;
  *) args+=("$1") ;;
  esac
  shift
done
x86_64-w64-mingw32-windres "${args[@]}"
