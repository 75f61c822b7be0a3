#!/usr/bin/env bash
# windows_setup_test.sh WINE SETUP PROGRAM AVRDUDE REAL_AVRDUDE: Quorvel's
# setup under Wine, in the prefix of tests/wine/under-wine. For each case of
# the table at the end: installs silently with SETUP /S, checks the installed
# program, avrdude front and real avrdude folder against the PROGRAM, AVRDUDE
# and REAL_AVRDUDE it packed, the tools folder, the Start-menu entry and the
# Uninstall key; then runs, silently, the uninstaller that the key names, and
# checks that all of it is gone but what the user put into tools. Last, the
# setup and the uninstaller over a running Quorvel: silent, both refuse with
# status 2 and a message; with a window the setup asks, and cancelled ends
# with status 2; nothing changes. The setup is a 32-bit program for both
# kinds of Windows: in the harness's 64-bit prefix it must install the 64-bit
# programs into the 64-bit Program Files, their key in the registry's 64-bit
# view; in a 32-bit prefix (WINEARCH=win32) the 32-bit ones. WINE is the
# build's emulator, which runs Wine's own reg, winepath and cmd of the
# prefix's bitness.
set -euo pipefail
[ $# -eq 5 ] || { echo "usage: $0 WINE SETUP PROGRAM AVRDUDE REAL_AVRDUDE" >&2; exit 2; }
wine=$1 setup=$2 program=$3 avrdude=$4 real_avrdude=$5

# shellcheck source=../support/script_checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/script_checks.sh"

# Wine only inside the harness's mount namespace, where /dev/ttyS* (the
# console among them) are masked, and on the harness's own prefix.
harness=${QUORVEL_UNDER_WINE_NAMESPACE:-}
if [ -z "$harness" ] || [ -z "${WINEPREFIX:-}" ] ||
  [ "$(readlink "/proc/$harness/ns/mnt")" != "$(readlink /proc/$$/ns/mnt)" ]; then
  fail "not inside tests/wine/under-wine: run ctest through it"
fi
# The setup is a 32-bit program, in a 64-bit prefix too.
[ -x /usr/lib/wine/wine ] || fail "no Wine 32-bit part (/usr/lib/wine/wine, package wine32:i386) to run the setup"
# A shortcut made under Wine would also appear in this machine's desktop
# menu (winemenubuilder); the test leaves the host alone.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}winemenubuilder.exe=d"

# A Windows program's output, without the CRs of its line ends.
win() {
  local out
  out=$("$wine" "$@") || return
  printf '%s\n' "${out//$'\r'/}"
}
# The host path of a Windows path, after cmd's expansion of %VARIABLES%
# (cmd echoes the quotes that a path with blanks arrives in).
host_path() {
  local path
  path=$(win cmd /c echo "$1")
  path=${path#\"}
  win winepath -u "${path%\"}"
}

key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvel'
has_key() { "$wine" reg query "$key" >/dev/null 2>&1; }
# The data of value $1 of the Uninstall key (reg lists "name  TYPE  data").
key_value() { win reg query "$key" /v "$1" | sed -n "s/^ *$1 \{2,\}REG_[A-Z_]* \{2,\}//p"; }

# Where the setup installs, as Windows names it and as the host finds it: by
# default the Program Files of the Windows itself, as its own cmd sees it.
windows_folder='C:\Program Files\Quorvel'
folder=$(host_path '%ProgramFiles%\Quorvel')
shortcut=$(host_path '%ProgramData%\Microsoft\Windows\Start Menu\Programs\Quorvel.lnk')

gone() { [ ! -e "$1" ]; }
# Whether file $1 holds text $2 in encoding $3, compared byte by byte.
holds_text() {
  local bytes
  bytes=$(od -An -tx1 -v "$1" | tr -d '\n')
  [[ $bytes == *"$(printf '%s' "$2" | iconv -t "$3" | od -An -tx1 -v | tr -d '\n')"* ]]
}
no_key() { ! has_key; }

check_installed() {
  cmp "$program" "$folder/quorvel.exe" || fail "quorvel.exe is not the packed program"
  cmp "$avrdude" "$folder/avrdude.exe" || fail "avrdude.exe is not the packed avrdude front"
  diff -r "$real_avrdude" "$folder/avrdude" || fail "avrdude\\ is not the packed real avrdude"
  for file in avrdude.exe avrdude.conf COPYING source/README.txt; do
    [ -f "$folder/avrdude/$file" ] || fail "no avrdude\\$file"
  done
  ls "$folder"/avrdude/source/avrdude_*.dsc >/dev/null || fail "no source package beside avrdude"
  [ -d "$folder/tools" ] || fail "no tools folder in $folder"
  [ -f "$shortcut" ] || fail "no Start-menu entry $shortcut"
  # A shell link holds its target's path and its description (UTF-16).
  holds_text "$shortcut" 'für ATmega2560-Boards' UTF-16LE ||
    fail "the Start-menu entry lacks its German description"
  holds_text "$shortcut" "$windows_folder\quorvel.exe" CP1252 ||
    fail "the Start-menu entry does not start $windows_folder\\quorvel.exe"
  has_key || fail "no Uninstall key $key"
  if [ "$WINEARCH" = win64 ] && "$wine" reg query "$key" /reg:32 >/dev/null 2>&1; then
    fail "the Uninstall key is in the registry's 32-bit view"
  fi
  [ "$(key_value DisplayName)" = Quorvel ] || fail "DisplayName is '$(key_value DisplayName)'"
  [ "$(key_value InstallLocation)" = "$windows_folder" ] ||
    fail "InstallLocation is '$(key_value InstallLocation)'"
}

# The uninstaller starts a copy of itself and ends at once, before the copy
# has removed anything: the checks wait for what the copy does, first for the
# key, which it removes last.
uninstall() {
  local quiet
  quiet=$(key_value QuietUninstallString)
  [[ $quiet =~ ^\"(.*)\"\ /S$ ]] || fail "QuietUninstallString is '$quiet'"
  "$wine" "${BASH_REMATCH[1]}" /S || fail "the uninstaller ended with status $?"
  wait_until "the Uninstall key still there" no_key
  wait_until "the Start-menu entry still there" gone "$shortcut"
  for file in quorvel.exe avrdude.exe avrdude uninstall.exe; do
    wait_until "$file still installed" gone "$folder/$file"
  done
}

# Case: the user's own file in tools (empty: none). The folder goes with the
# uninstall only when the user left nothing in it.
round() {
  local own_tool=$1
  echo "case: tools holds '${own_tool:-nothing}'"
  if has_key || ! gone "$folder"; then fail "Quorvel is installed before the setup ran"; fi
  "$wine" "$setup" /S || fail "setup /S ended with status $?"
  check_installed
  if [ -n "$own_tool" ]; then
    echo "@echo my tool" >"$folder/tools/$own_tool"
    uninstall
    [ -f "$folder/tools/$own_tool" ] || fail "the uninstaller removed the user's $own_tool"
    rm -r "$folder"
  else
    uninstall
    wait_until "$folder still there" gone "$folder"
  fi
}

# Over a running Quorvel, silent: status 2 and the reason on stderr, nothing
# replaced or removed. The uninstaller waits here (_?=, which NSIS reads
# only unquoted, hence the folder's short name), so that its status is its
# own, not that of the copy it otherwise hands over to.
refused() {
  local what=$1 status=0 said
  shift
  said=$("$wine" "$@" 2>&1) || status=$?
  [ "$status" -eq 2 ] || fail "$what over a running Quorvel ended with status $status, not 2 ($said)"
  [[ $said == *"Quorvel laeuft noch"* ]] || fail "$what over a running Quorvel did not say why: '$said'"
  check_installed
}
quorvel_window() { xdotool search --name '^Quorvel$' >/dev/null; }
setup_window() { xdotool search --onlyvisible --name '^Installation von Quorvel$' | head -n1 | grep .; }
# With a window, the setup asks before its first page; cancelled, it ends
# with status 2 and nothing changed.
asked_and_cancelled() {
  local ended=$WINEPREFIX/asked-status
  (
    status=0
    "$wine" "$setup" >/dev/null 2>&1 || status=$?
    echo "$status" >"$ended"
  ) &
  wait_until "the setup did not ask" setup_window
  # Escape until it ends: the box may take keys only a moment after it shows.
  cancel() {
    xdotool windowfocus --sync "$(setup_window)" 2>/dev/null && xdotool key Escape
    sleep 0.5
    test -s "$ended"
  }
  wait_until "the setup did not end when cancelled" cancel
  [ "$(cat "$ended")" -eq 2 ] || fail "the cancelled setup ended with status $(cat "$ended"), not 2"
  rm -f "$ended"
  check_installed
}
while_running() {
  echo "case: Quorvel runs"
  "$wine" "$setup" /S || fail "setup /S ended with status $?"
  check_installed
  local started=$folder/started
  "$wine" "$folder/quorvel.exe" >"$started" 2>&1 &
  local quorvel=$!
  # Its window shows once its file is in use.
  wait_until "Quorvel's window did not show" quorvel_window
  refused "setup /S" "$setup" /S
  asked_and_cancelled
  local short
  short=$(win winepath -s 'C:\Program Files\Quorvel')
  refused "uninstall.exe /S" "$short\uninstall.exe" /S "_?=$short"
  kill "$quorvel"
  wait "$quorvel" || true
  rm -f "$started"
  uninstall
  wait_until "$folder still there" gone "$folder"
}

# A folder of the user's choice (/D=), where a second setup, without /D=,
# goes again, and nothing into Program Files.
elsewhere() {
  echo "case: installed with /D= and again"
  local program_files=$folder
  windows_folder='C:\Tools\Quorvel'
  folder=$(win winepath -u "$windows_folder")
  "$wine" "$setup" /S "/D=$windows_folder" || fail "setup /S /D= ended with status $?"
  check_installed
  "$wine" "$setup" /S || fail "the second setup /S ended with status $?"
  check_installed
  gone "$program_files" || fail "the second setup installed into $program_files as well"
  uninstall
  wait_until "$folder still there" gone "$folder"
  windows_folder='C:\Program Files\Quorvel' folder=$program_files
}

round ""
round "my-tool.cmd"
elsewhere
while_running
echo "setup and uninstaller: all checks passed"
