# For a script that runs a list of checks and fails at the end if any did:
# check WHAT COMMAND... runs COMMAND, prints ok or FAIL for WHAT and counts
# the failures in $failures.
failures=0
check() {
  if "${@:2}"; then
    echo "ok: $1"
  else
    echo "FAIL: $1"
    failures=$((failures + 1))
  fi
}
