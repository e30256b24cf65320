#!/usr/bin/env bash
# cmake --install of a build, under a prefix of its own and under DESTDIR: every
# file lands under the prefix given, and the installed program runs from PATH.
# Usage: install_test.sh BUILD_DIR CMAKE
set -euo pipefail
build=$(realpath "$1") cmake=$2
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh" install

expected='bin/kelvanor
share/bash-completion/completions/kelvanor
share/doc/kelvanor/README.md
share/doc/kelvanor/changelog.gz
share/doc/kelvanor/copyright
share/man/man1/kelvanor.1.gz'

# install LOG [VAR=VALUE...] -- the install, its output kept for a failure.
run_install() {
  local log=$scratch/$1.log
  shift
  env "$@" >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
}

# ROOT DIR: under ROOT exactly the expected files, in DIR (relative to ROOT); the
# program installed there found on PATH and run from elsewhere.
check_install() {
  local got
  got=$(cd "$1" && find . -type f -printf '%P\n' | LC_ALL=C sort)
  [[ $got == "$(sed "s|^|${2:+$2/}|" <<<"$expected")" ]] || fail "installed under $1:"$'\n'"$got"
  got=$(cd / && PATH="$1/${2:+$2/}bin:$PATH" kelvanor --version) || fail "the program installed in $1 failed"
  [[ $got == 'KELVANOR Release '* ]] || fail "kelvanor --version installed in $1: '$got'"
}

run_install prefix "$cmake" --install "$build" --prefix "$scratch/prefix"
check_install "$scratch/prefix" ""
run_install destdir DESTDIR="$scratch/destdir" "$cmake" --install "$build" --prefix /opt/kelvanor
check_install "$scratch/destdir" opt/kelvanor

finish
