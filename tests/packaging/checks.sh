# What the packaging tests share, sourced with the test's name: a scratch directory
# of its own (so that parallel runs never meet), removed at the end, and failed
# checks told and counted; finish ends the test with its status.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kelvanor-$1.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
finish() {
  if ((failures > 0)); then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
}
