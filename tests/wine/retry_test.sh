#!/usr/bin/env bash
# retry_test.sh: the emulator (tests/wine/wine) starts a test program once
# more, saying so, only when Wine failed to start it: the program ended
# unsuccessfully before any output. A stand-in for Wine, the harness's loader
# (QUORVEL_WINE) here, ends as the failed starts did (status 1, nothing printed) for
# as many starts as a case asks, then lists one test as GoogleTest does.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

if [ "${1:-}" != --inside ]; then
  exec "$here/under-wine" "$0" --inside
fi

standin=$QUORVEL_UNDER_WINE_RUN/standin
mkdir "$standin"
cat >"$standin/wine" <<'WINE'
#!/usr/bin/env bash
starts=$(($(cat "$STANDIN_STARTS") + 1))
echo "$starts" >"$STANDIN_STARTS"
[ "$starts" -gt "$STANDIN_SILENT_FAILURES" ] || exit 1
if [ -n "$STANDIN_FAILS_TESTING" ]; then echo "[  FAILED  ] Suite.Case"; exit 1; fi
printf 'Suite.\n  Case\n'
WINE
chmod +x "$standin/wine"
export QUORVEL_WINE=$standin/wine STANDIN_STARTS=$standin/starts

failures=0
# name | arguments | silent failures | fails a test | status | starts | retried
while IFS='|' read -r name args silent failing status starts retried; do
  echo 0 >"$STANDIN_STARTS"
  got_status=0
  # shellcheck disable=SC2086  # the arguments are words of the table
  STANDIN_SILENT_FAILURES=$silent STANDIN_FAILS_TESTING=$failing \
    "$here/wine" x_tests.exe $args >"$standin/out" 2>"$standin/err" || got_status=$?
  got_starts=$(cat "$STANDIN_STARTS")
  got_retried=no
  if grep -q "^tests/wine/wine: x_tests.exe ended with status 1 after .* s before any output, so before any test:" \
    "$standin/err"; then got_retried=yes; fi
  if [ "$got_status/$got_starts/$got_retried" != "$status/$starts/$retried" ]; then
    echo "FAIL $name: status/starts/retried $got_status/$got_starts/$got_retried, not $status/$starts/$retried" >&2
    cat "$standin/err" >&2
    failures=$((failures + 1))
  fi
done <<'CASES'
discovery failed once|--gtest_list_tests|1||0|2|yes
a test run failed once|--gtest_filter=Suite.Case|1||0|2|yes
failed twice|--gtest_list_tests|2||1|2|yes
a test that fails|--gtest_filter=Suite.Case|0|yes|1|1|no
not a test program|/S|1||1|1|no
CASES
[ "$failures" -eq 0 ] && echo "every case as expected"
