#!/usr/bin/env bash
# One release, one version: the CMake project version and release date,
# debian/changelog's newest entry and CHANGELOG.md's newest release (the
# first "## [VERSION] - DATE" below "## [Unreleased]") agree.
#
#   version_test.sh SOURCE
set -euo pipefail
src=$1
fail() { echo "version test: $*"; exit 1; }

cmake_version=$(sed -n 's/^project(festra VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
cmake_date=$(sed -n 's/^set(FESTRA_RELEASE_DATE \([0-9-]*\))/\1/p' "$src/CMakeLists.txt")
[ -n "$cmake_version" ] && [ -n "$cmake_date" ] || fail "no project version or release date in CMakeLists.txt"

debian_version=$(sed -n '1s/^festra (\([^)]*\)).*/\1/p' "$src/debian/changelog")
debian_stamp=$(sed -n 's/^ -- .*>  //p' "$src/debian/changelog" | head -n 1)
debian_date=$(date -u -d "$debian_stamp" +%F) || fail "debian/changelog: a bad date '$debian_stamp'"

headings=$(grep '^## ' "$src/CHANGELOG.md" | head -n 2)
[ "$(head -n 1 <<<"$headings")" = "## [Unreleased]" ] ||
  fail "CHANGELOG.md does not begin with '## [Unreleased]': $(head -n 1 <<<"$headings")"
newest=$(sed -n 2p <<<"$headings")
[[ $newest =~ ^'## ['([0-9]+\.[0-9]+\.[0-9]+)'] - '([0-9]{4}-[0-9]{2}-[0-9]{2})$ ]] ||
  fail "CHANGELOG.md's newest release is not '## [X.Y.Z] - YYYY-MM-DD': $newest"
changelog_version=${BASH_REMATCH[1]}
changelog_date=${BASH_REMATCH[2]}

for v in "debian/changelog $debian_version" "CHANGELOG.md $changelog_version"; do
  [ "${v#* }" = "$cmake_version" ] || fail "${v%% *} says ${v#* }, CMakeLists.txt $cmake_version"
done
for d in "debian/changelog $debian_date" "CHANGELOG.md $changelog_date"; do
  [ "${d#* }" = "$cmake_date" ] || fail "${d%% *} dates it ${d#* }, CMakeLists.txt $cmake_date"
done
echo "version test: $cmake_version of $cmake_date everywhere"
