#!/usr/bin/env bash
# leaves_nothing_test.sh: a run of tests/wine/under-wine that starts a Windows
# program leaves nothing behind: in the temporary folder neither the
# harness's own folder nor the socket folder of its wineserver, in the home
# folder no desktop menu entries or file associations of the prefix.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/leaves-nothing.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

# Debian's wineserver puts its folder under /run/user/UID where that exists
# (a login's runtime folder), out of this test's sight: the harness runs
# where /run/user is an empty folder of its own.
mkdir "$tmp/home"
unshare -m --propagation private bash -c '[ ! -d /run/user ] || mount -t tmpfs -o mode=755 tmpfs /run/user || exit 1
  TMPDIR=$1 HOME=$1/home exec "$2/under-wine" bash -c "\"\$0/wine\" cmd /c exit 0" "$2"' sh "$tmp" "$here"
left=$(find "$tmp" -mindepth 1 ! -path "$tmp/home")
if [ -n "$left" ]; then
  echo "FAIL: left behind in $tmp:" >&2
  echo "$left" >&2
  exit 1
fi
echo "nothing left behind"
