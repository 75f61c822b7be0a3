#!/usr/bin/env bash
# Quorvel's two entry points, each doing all set-up on a fresh Debian machine:
#   ./quorvel.sh run    builds and starts Quorvel against the board emulator
#   ./quorvel.sh test   builds and runs every test
# QUORVEL_BUILD_DIR picks the build folder (default: build), QUORVEL_SANITIZE a
# sanitizer list (e.g. address,undefined) for the whole tree, QUORVEL_WERROR=ON
# makes every compiler warning an error. `test` also runs the suite of the
# kernel's real serial drivers in a qemu guest (tests/vm/in-vm;
# QUORVEL_VM=OFF leaves it out), and builds the Windows program and its tests
# with mingw-w64, for x64 (build-windows/) and for x86 (build-windows-x86/),
# and runs them under Wine; QUORVEL_WINDOWS=OFF leaves that out.
set -euo pipefail
cd "$(dirname "$0")"
here=$PWD
build=${QUORVEL_BUILD_DIR:-build}

packages=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev libxcb1-dev libjpeg-dev libgtest-dev
          libgmock-dev libbenchmark-dev avrdude xterm xdg-utils fonts-dejavu-core
          fonts-liberation2 qt6-translations-l10n picocom dpkg-dev file xvfb xdotool x11-utils
          wine wine64 g++-mingw-w64-x86-64-posix googletest nsis flex bison
          wine32:i386 g++-mingw-w64-i686-posix gcc-multilib weston qt6-wayland
          qemu-system-x86 busybox-static kmod)

install_missing_packages() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  # Wine's 32-bit part, for the x86 build's tests, is of Debian's i386
  # architecture.
  dpkg --print-foreign-architectures | grep -qx i386 || "${sudo[@]}" dpkg --add-architecture i386
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
}

configure() {
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DQUORVEL_SANITIZE="${QUORVEL_SANITIZE:-}" -DQUORVEL_WERROR="${QUORVEL_WERROR:-OFF}" >/dev/null
}

# The permission and lock tests become the user nobody in a child, which only
# root may do: an ordinary user's run goes through sudo.
as_root() {
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" "$@"
}

run_tests() { as_root ctest --test-dir "$build" --output-on-failure -j2 --timeout 300 -LE "^real_drivers$"; }

# The real-driver suite runs in one guest boot; the lab needs root for its
# kernel download into the cache and qemu's share of /.
vm_tests() {
  [ "${QUORVEL_VM:-ON}" != OFF ] || return 0
  local start=$SECONDS
  as_root tests/vm/in-vm ctest --test-dir "$build" -L "^real_drivers\$" --no-tests=error --output-on-failure --timeout 300
  echo "Real-driver lab: $((SECONDS - start)) s"
}

# The Windows build's tests share the harness's COM ports, so they run one at a
# time; the harness (a private mount namespace) needs root as well.
# windows_build_and_tests DIR TOOLCHAIN WINEARCH: one Windows build (x64 or
# x86) into DIR, its tests in a prefix of WINEARCH.
windows_build_and_tests() {
  local dir=$1 toolchain=$2 arch=$3 start=$SECONDS
  cmake -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_WERROR="${QUORVEL_WERROR:-OFF}" >/dev/null
  cmake --build "$dir"
  # Under one wineserver, a window program starts the slower the more
  # programs ran before it (seen: 2 s fresh, 24 s after ninety test programs),
  # so each window suite gets a harness of its own, and the rest shares one.
  local suite window_suites=(vcl_windows_tests app_tests flash_board_tests)
  for suite in "${window_suites[@]}"; do
    as_root env WINEARCH="$arch" tests/wine/under-wine ctest --test-dir "$dir" -L "^$suite\$" --output-on-failure --timeout 300
  done
  as_root env WINEARCH="$arch" tests/wine/under-wine ctest --test-dir "$dir" \
    -LE "^($(IFS='|'; echo "${window_suites[*]}"))\$" --output-on-failure --timeout 300
  echo "Windows build and tests in $dir under Wine ($arch): $((SECONDS - start)) s"
}

# The 64-bit program in a 64-bit prefix, the 32-bit one under Wine's 32-bit
# part alone (a win32 prefix), as on a 32-bit Windows.
windows_tests() {
  [ "${QUORVEL_WINDOWS:-ON}" != OFF ] || return 0
  windows_build_and_tests build-windows cmake/mingw-w64.cmake win64
  windows_build_and_tests build-windows-x86 cmake/mingw-w64-i686.cmake win32
}

# A temporary Windows prefix: drive C: with a demo AVR Studio project, and COM2
# linked to the board emulator's pseudo-terminal. Closing the window, Ctrl+C or
# a kill of this script ends the emulator and removes the prefix. Quorvel runs
# in the background so that a signal to the script is handled at once, not
# only after the window has closed.
prefix="" emu_pid="" app_pid=""
end_demo() {
  [ -z "$app_pid" ] || { kill "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null; } || true
  [ -z "$emu_pid" ] || { kill "$emu_pid" 2>/dev/null; wait "$emu_pid" 2>/dev/null; } || true
  [ -z "$prefix" ] || rm -rf "$prefix"
}

run_demo() {
  trap end_demo EXIT
  trap 'exit 129' HUP
  trap 'exit 130' INT
  trap 'exit 143' TERM
  prefix=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-demo.XXXXXX")
  mkdir -p "$prefix/dosdevices" "$prefix/drive_c/work/blink/default"
  ln -s ../drive_c "$prefix/dosdevices/c:"
  ln -s / "$prefix/dosdevices/z:"
  cp demo/blink.hex "$prefix/drive_c/work/blink/default/blink.hex"
  cp demo/blink.aps "$prefix/drive_c/work/blink/blink.aps"
  cp demo/user.reg "$prefix/user.reg"
  "$build/bin/boardemu" --link "$prefix/dosdevices/com2" \
      --flash-out "$prefix/board-flash.bin" > "$prefix/boardemu.out" &
  emu_pid=$!
  for _ in $(seq 100); do [ -L "$prefix/dosdevices/com2" ] && break; sleep 0.1; done
  echo "Board emulator on $(head -n1 "$prefix/boardemu.out") as COM2; prefix $prefix"
  if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: Quorvel runs on Qt's offscreen platform (Ctrl+C ends it)."
    export QT_QPA_PLATFORM=offscreen
  fi
  (cd "$prefix/drive_c" && WINEPREFIX="$prefix" exec "$here/$build/bin/quorvel") &
  app_pid=$!
  local status=0
  wait "$app_pid" || status=$?
  app_pid=""
  return "$status"
}

case "${1:-}" in
  run)  install_missing_packages; configure; cmake --build "$build" --target programs; run_demo ;;
  test) install_missing_packages; configure; cmake --build "$build"; run_tests; vm_tests; windows_tests ;;
  *)    echo "usage: $0 run|test" >&2; exit 2 ;;
esac
