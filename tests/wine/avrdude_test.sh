#!/usr/bin/env bash
# avrdude_test.sh CASE WINE FRONT BOARD BOARDEMU HEX: the real avrdude.exe
# (built from Debian's source, beside the front in avrdude\) under Wine,
# started by our front as "flash" starts it, against the board emulator as
# COM3. Cases:
#   accepting  a bootloader that takes the chip erase: one run, written and
#              verified, the board's flash equal to the hex file
#   stock      a stock Mega 2560 bootloader (--refuse-erase): the real
#              avrdude fails the erase with -1 as its exit status; the front
#              says so and runs it once more with -D: written and verified
#   absent     no board answering (the emulator stopped, its port there):
#              avrdude's own lines pass on as they come; avrdude 7.1 keeps
#              trying for minutes (so does Linux's), so once it has said
#              "timeout" it is ended from outside, as a user would; the front
#              then ends too, without a second run
# WINE is the build's emulator, BOARD tests/wine/board, HEX a host path.
set -euo pipefail
[ $# -eq 6 ] || { echo "usage: $0 CASE WINE FRONT BOARD BOARDEMU HEX" >&2; exit 2; }
case=$1 wine=$2 front=$3 board=$4 boardemu=$5 hex=$6
[ -n "${QUORVEL_UNDER_WINE_NAMESPACE:-}" ] && [ -n "${WINEPREFIX:-}" ] ||
  { echo "FAIL: not inside tests/wine/under-wine: run ctest through it" >&2; exit 1; }

# shellcheck source=../support/script_checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/script_checks.sh"
# How often a line occurs whole in text $1 (CRs of Windows line ends dropped).
count_lines() { printf '%s\n' "${1//$'\r'/}" | grep -cxF -- "$2" || true; }

work=$(mktemp -d "$WINEPREFIX/drive_c/avrdude-test.XXXXXX")
trap '"$board" stop COM3; rm -rf "$work"' EXIT
cp "$hex" "$work/main.hex"
hex_win="C:\\$(basename "$work")\\main.hex"
flash_args=(-c stk500v2 -p m2560 -PCOM3 -B 115200 -U "flash:w:$hex_win:i")
# The flash that writing the hex into an erased part leaves.
objcopy -I ihex -O binary --gap-fill 0xff --pad-to 0x40000 "$hex" "$work/expected.bin"

front_folder=$("$wine" winepath -w "$(dirname "$front")" 2>/dev/null)
front_folder=${front_folder//$'\r'/}
notice='Quorvel: Der Bootloader verweigert das Chip-Erase - neuer Versuch mit -D (der Bootloader leert jede Seite vor dem Schreiben)'
# Runs the front; sets status and output.
run_front() {
  status=0
  output=$("$wine" "$front" "$@" 2>&1) || status=$?
  echo "$output"
}
expect_flashed() {
  [ "$status" -eq 0 ] || fail "the front ended with status $status"
  [ "$(count_lines "$output" 'avrdude done.  Thank you.')" -ge 1 ] || fail "avrdude's output did not pass on"
  [[ $output == *"bytes of flash verified"* ]] || fail "the flash was not verified"
  "$board" stop COM3
  cmp "$work/expected.bin" "$WINEPREFIX/drive_c/boardemu-com3.bin" || fail "the board's flash is not the hex file"
}

said_timeout() { [ "$(count_lines "$(cat "$work/front.out")" 'avrdude error: timeout')" -ge 1 ]; }
# Ends the real avrdude that the front started (SIGINT, as Ctrl+C in a
# terminal): the process whose command line starts with its Windows path.
end_real_avrdude() {
  local proc line
  for proc in /proc/[0-9]*; do
    line=$(tr '\0' ' ' 2>/dev/null <"$proc/cmdline") || continue
    [[ $line == "$front_folder\avrdude\avrdude.exe "* ]] && kill -INT "${proc#/proc/}"
  done
  return 0
}

case $case in
  accepting)
    "$board" start "$boardemu" COM3
    run_front "${flash_args[@]}"
    [ "$(count_lines "$output" "$notice")" -eq 0 ] || fail "a second run for a board that took the erase"
    expect_flashed ;;
  stock)
    "$board" start "$boardemu" COM3 --refuse-erase
    # The real avrdude alone: the erase fails, and its exit status is -1,
    # as cmd.exe reports it (a Linux parent of Wine sees only its low byte).
    printf '@"%s" %s\r\n@echo status=%%errorlevel%%\r\n' "$front_folder\\avrdude\\avrdude.exe" \
      "${flash_args[*]}" >"$work/alone.cmd"
    alone=$("$wine" cmd /c "C:\\$(basename "$work")\\alone.cmd" 2>&1) || true
    echo "$alone"
    [ "$(count_lines "$alone" 'avrdude error: command failed')" -eq 1 ] || fail "the real avrdude did not fail the erase"
    [ "$(count_lines "$alone" 'status=-1')" -eq 1 ] || fail "the real avrdude's status after the refused erase is not -1"
    run_front "${flash_args[@]}"
    [ "$(count_lines "$output" "$notice")" -eq 1 ] || fail "the front did not say, once, that it runs avrdude again"
    [ "$(count_lines "$output" 'avrdude: erasing chip')" -eq 1 ] || fail "the erase was not tried exactly once"
    expect_flashed ;;
  absent)
    "$board" start "$boardemu" COM3
    kill -STOP "$(cat "$WINEPREFIX/boardemu-com3.pid")"
    "$wine" "$front" "${flash_args[@]}" >"$work/front.out" 2>&1 &
    front_pid=$!
    wait_until "avrdude's own timeout line did not pass on" said_timeout
    end_real_avrdude
    status=0
    wait "$front_pid" || status=$?
    output=$(cat "$work/front.out")
    echo "$output"
    # (Its status is Wine's for a program ended by a signal, 0, not avrdude's.)
    [ "$(count_lines "$output" 'avrdude: erasing chip')" -eq 0 ] || fail "avrdude got as far as the erase"
    [ "$(count_lines "$output" "$notice")" -eq 0 ] || fail "a second run with no board" ;;
  *) fail "no case $case" ;;
esac
echo "avrdude under Wine, $case: all checks passed"
