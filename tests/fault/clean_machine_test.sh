#!/usr/bin/env bash
# scripts/test on a machine where a package it needs cannot be installed: it
# stops at once, names the package and says what to do, and builds nothing.
set -uo pipefail
src=$1
out=$(cd "$src" && FESTRA_TEST_MISSING=festra-no-such-package FESTRA_TEST_APT_GET=false \
  FESTRA_TEST_BUILD=/nonexistent/build ./scripts/test 2>&1)
rc=$?
echo "$out"
[ "$rc" -ne 0 ] || { echo "scripts/test succeeded without its package"; exit 1; }
grep -q "festra-no-such-package" <<<"$out" || { echo "the message does not name the package"; exit 1; }
grep -Eq "could not install|run as root" <<<"$out" || { echo "the message says not what to do"; exit 1; }
[ ! -e /nonexistent/build ] || { echo "it built anyway"; exit 1; }
