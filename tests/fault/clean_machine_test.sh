#!/usr/bin/env bash
# scripts/test and scripts/demo on a machine where a package they need cannot
# be installed: each stops at once, names the package and says what to do
# (scripts/test, given a build folder that cannot exist, builds nothing).
set -uo pipefail
src=$1
for script in test demo; do
  out=$(cd "$src" && FESTRA_TEST_MISSING=festra-no-such-package FESTRA_TEST_APT_GET=false \
    FESTRA_TEST_BUILD=/nonexistent/build ./scripts/$script 2>&1 </dev/null)
  rc=$?
  echo "$out"
  [ "$rc" -ne 0 ] || { echo "scripts/$script succeeded without its package"; exit 1; }
  grep -q "^scripts/$script: .*festra-no-such-package" <<<"$out" ||
    { echo "scripts/$script's message does not name the package"; exit 1; }
  grep -Eq "could not install|run as root" <<<"$out" ||
    { echo "scripts/$script's message says not what to do"; exit 1; }
done
[ ! -e /nonexistent/build ] || { echo "it built anyway"; exit 1; }
