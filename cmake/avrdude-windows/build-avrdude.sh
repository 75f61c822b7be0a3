#!/usr/bin/env bash
# build-avrdude.sh VERSION TRIPLET CACHE OUT: avrdude for Windows, cross-built
# with the mingw-w64 toolchain TRIPLET from Debian's own source package
# avrdude=VERSION, into OUT: avrdude.exe, avrdude.conf (which it finds beside
# itself), its licence COPYING and the source it was built from (source/, the
# package's .dsc and tarballs, as the GPL asks).
#
# The result is kept in CACHE/avrdude-VERSION-TRIPLET/, a folder outside any
# build tree, so that a new or cleaned build copies it and neither fetches
# nor compiles again. The source comes through the package archive with a
# deb-src list of our own, made from the machine's own apt sources at run
# time; the system's apt configuration is not touched.
set -euo pipefail
[ $# -eq 4 ] || { echo "usage: $0 VERSION TRIPLET CACHE OUT" >&2; exit 2; }
version=$1 triplet=$2 cache=$3 out=$4
kept=$cache/avrdude-$version-$triplet

fail() {
  echo "build-avrdude: $*" >&2
  exit 1
}

# The machine's apt sources as deb-src entries: the same archives, suites and
# components (one-line lists and deb822 .sources files alike).
write_source_lists() {
  local lists=$1 file n=0
  mkdir -p "$lists"
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    n=$((n + 1))
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$file" >"$lists/$n.list"
  done
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    n=$((n + 1))
    sed 's/^\([[:space:]]*Types:\).*$/\1 deb-src/' "$file" >"$lists/$n.sources"
  done
  [ "$n" -gt 0 ] || fail "this machine has no apt sources to find Debian's source package in"
}

# apt-get with nothing but our own lists and state.
apt_own() {
  local work=$1
  shift
  apt-get -q -o Dir::Etc::SourceParts="$work/sources.list.d" -o Dir::Etc::SourceList=/dev/null \
    -o Dir::State::Lists="$work/lists" -o Dir::Cache="$work/cache" "$@"
}

fetch_source() {
  local work=$1
  write_source_lists "$work/sources.list.d"
  mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/source"
  apt_own "$work" update >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt-get update failed"; }
  (cd "$work/source" && apt_own "$work" source --download-only "avrdude=$version") >>"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; fail "Debian's source package avrdude=$version is not in the archive"; }
  # Debian's patches applied, as the Linux package is built.
  dpkg-source -x "$work/source"/avrdude_*.dsc "$work/tree" >>"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; fail "dpkg-source could not unpack avrdude"; }
}

# A toolchain of the triplet's Debian mingw-w64 compilers, finding libraries
# and headers in the triplet's tree only (else the host's libusb and libelf).
write_toolchain() {
  cat >"$1" <<TOOLCHAIN
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER $triplet-gcc-posix)
set(CMAKE_RC_COMPILER $triplet-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$triplet)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
TOOLCHAIN
}

build() {
  local work=$1 jobs=${QUORVEL_AVRDUDE_JOBS:-4}
  write_toolchain "$work/toolchain.cmake"
  # The C compiler launcher of the calling build would key ccache on a
  # tree that is thrown away: the cache folder is the cache here.
  env -u CMAKE_C_COMPILER_LAUNCHER -u CMAKE_CXX_COMPILER_LAUNCHER \
    cmake -S "$work/tree" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_EXE_LINKER_FLAGS=-static >"$work/build.log" 2>&1 ||
    { cat "$work/build.log" >&2; fail "configuring avrdude failed"; }
  cmake --build "$work/build" -j "$jobs" >>"$work/build.log" 2>&1 ||
    { cat "$work/build.log" >&2; fail "building avrdude failed"; }
  mkdir -p "$work/result/source"
  cp "$work/build/src/avrdude.exe" "$work/build/src/avrdude.conf" "$work/result/"
  cp "$work/tree/COPYING" "$work/result/COPYING"
  cp "$work/source"/avrdude_* "$work/result/source/"
  cat >"$work/result/source/README.txt" <<NOTE
avrdude.exe and avrdude.conf beside this folder were built, unchanged, from
Debian's source package avrdude $version, whose files these are
(dpkg-source -x avrdude_$version.dsc unpacks it with Debian's patches), with
Debian's mingw-w64 cross compiler ($triplet-gcc-posix):
  cmake -S avrdude -B build -G Ninja -DCMAKE_TOOLCHAIN_FILE=<mingw-w64 toolchain>
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_EXE_LINKER_FLAGS=-static
  cmake --build build
avrdude is free software under the GNU General Public License, version 2 or
later (../COPYING).
NOTE
}

if [ ! -f "$kept/avrdude.exe" ]; then
  echo "build-avrdude: avrdude $version for $triplet from Debian's source package (kept in $kept)"
  mkdir -p "$cache"
  work=$(mktemp -d "$cache/.avrdude-$version-$triplet.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  fetch_source "$work"
  build "$work"
  # Whole or not at all: a build broken off leaves no half folder to trust,
  # and of two builds at once the first to finish is kept.
  rm -rf "$kept"
  mv -T "$work/result" "$kept" 2>/dev/null || [ -f "$kept/avrdude.exe" ] || fail "cannot keep the result in $kept"
fi
rm -rf "$out"
mkdir -p "$(dirname "$out")"
cp -r "$kept" "$out"
