#!/usr/bin/env bash
# Quorvel's two entry points, each doing all set-up on a fresh Debian machine:
#   ./quorvel.sh run    builds and starts Quorvel against the board emulator
#   ./quorvel.sh test   builds and runs every test
# QUORVEL_BUILD_DIR picks the build folder (default: build), QUORVEL_SANITIZE a
# sanitizer list (e.g. address,undefined) for the whole tree, QUORVEL_WERROR=ON
# makes every compiler warning an error. `test` also builds the Windows program
# and its tests with mingw-w64 (build-windows/) and runs them under Wine;
# QUORVEL_WINDOWS=OFF leaves that out.
set -euo pipefail
cd "$(dirname "$0")"
here=$PWD
build=${QUORVEL_BUILD_DIR:-build}

packages=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev libxcb1-dev libjpeg-dev libgtest-dev
          libgmock-dev libbenchmark-dev avrdude xterm xdg-utils fonts-dejavu-core
          fonts-liberation2 qt6-translations-l10n picocom dpkg-dev file xvfb xdotool x11-utils
          wine wine64 g++-mingw-w64-x86-64-posix googletest nsis flex bison)

install_missing_packages() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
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

run_tests() { as_root ctest --test-dir "$build" --output-on-failure -j2 --timeout 300; }

# The Windows build's tests share the harness's COM ports, so they run one at a
# time; the harness (a private mount namespace) needs root as well.
windows_tests() {
  [ "${QUORVEL_WINDOWS:-ON}" != OFF ] || return 0
  local start=$SECONDS
  cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_WERROR="${QUORVEL_WERROR:-OFF}" >/dev/null
  cmake --build build-windows
  # Under one wineserver, a window program starts the slower the more programs
  # ran before it (seen: 2 s fresh, 24 s after ninety test programs), so each
  # window suite gets a harness of its own, and the rest shares one.
  local suite window_suites=(vcl_win32_tests app_tests flash_board_tests)
  for suite in "${window_suites[@]}"; do
    as_root tests/wine/under-wine ctest --test-dir build-windows -L "^$suite\$" --output-on-failure --timeout 300
  done
  as_root tests/wine/under-wine ctest --test-dir build-windows -LE "^($(IFS='|'; echo "${window_suites[*]}"))\$" \
    --output-on-failure --timeout 300
  echo "Windows build and tests under Wine: $((SECONDS - start)) s"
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
  test) install_missing_packages; configure; cmake --build "$build"; run_tests; windows_tests ;;
  *)    echo "usage: $0 run|test" >&2; exit 2 ;;
esac
