#!/usr/bin/env bash
# Quorvel's two entry points, each doing all set-up on a fresh Debian machine:
#   ./quorvel.sh run    builds and starts Quorvel against the board emulator
#   ./quorvel.sh test   builds and runs every test
# QUORVEL_BUILD_DIR picks the build folder (default: build), QUORVEL_SANITIZE a
# sanitizer list (e.g. address,undefined) for the whole tree.
set -euo pipefail
cd "$(dirname "$0")"
here=$PWD
build=${QUORVEL_BUILD_DIR:-build}

packages=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev libjpeg-dev libgtest-dev
          libgmock-dev libbenchmark-dev avrdude xterm xdg-utils fonts-dejavu-core)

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

build_tree() {
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DQUORVEL_SANITIZE="${QUORVEL_SANITIZE:-}" >/dev/null
  cmake --build "$build"
}

run_tests() {
  ctest --test-dir "$build" --output-on-failure -j2 --timeout 300
}

# A temporary Windows prefix: drive C: with a demo AVR Studio project, and COM2
# linked to the board emulator's pseudo-terminal.
run_demo() {
  local prefix
  prefix=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-demo.XXXXXX")
  local emu_pid=""
  cleanup() { [ -n "$emu_pid" ] && kill "$emu_pid" 2>/dev/null; rm -rf "$prefix"; }
  trap cleanup EXIT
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
  (cd "$prefix/drive_c" && WINEPREFIX="$prefix" "$here/$build/bin/quorvel")
}

case "${1:-}" in
  run)  install_missing_packages; build_tree; run_demo ;;
  test) install_missing_packages; build_tree; run_tests ;;
  *)    echo "usage: $0 run|test" >&2; exit 2 ;;
esac
