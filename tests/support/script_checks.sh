# Sourced by the test scripts: fail WHAT ends the script as a failed test;
# wait_until WHAT CMD... polls until CMD holds, for at most a minute.
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
wait_until() {
  local what=$1
  shift
  for _ in $(seq 600); do
    "$@" && return 0
    sleep 0.1
  done
  fail "$what (waited a minute)"
}
