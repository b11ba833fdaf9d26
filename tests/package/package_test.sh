#!/usr/bin/env bash
# Builds the Debian package twice, in two folders, and checks it: the two
# builds are the same bytes; lintian finds no error and no warning; its
# control data and files; installed by dpkg in a scratch root, its festra runs.
set -euo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package test: $*"; exit 1; }

# Two builds at once, each in its own folder (other paths, other file dates).
for n in 1 2; do
  (cd "$src" && FESTRA_PACKAGE_BUILD="$work/build$n" ./scripts/package >"$work/name$n" 2>"$work/err$n") &
done
status=0
wait %1 || status=1
wait %2 || status=1
[ "$status" -eq 0 ] || { cat "$work/err1" "$work/err2"; fail "scripts/package failed"; }
name=$(cat "$work/name1")
deb=$work/build1/$name
other=$work/build2/$name
[ -f "$deb" ] && [ -f "$other" ] || fail "no package built ($name)"
rm -f "$src/$name"
if ! cmp "$deb" "$other"; then
  diff <(dpkg-deb -I "$deb"; dpkg-deb -c "$deb") <(dpkg-deb -I "$other"; dpkg-deb -c "$other") || true
  fail "two builds of the same source differ"
fi

# lintian: no error and no warning (information tags are shown, not counted).
lint=0
lintian --fail-on error,warning --display-info "$deb" >"$work/lintian" 2>&1 || lint=$?
grep -v 'running with root privileges' "$work/lintian" || true
[ "$lint" -eq 0 ] || fail "lintian found errors or warnings"

depends=$(dpkg-deb -f "$deb" Depends)
recommends=$(dpkg-deb -f "$deb" Recommends)
echo "Depends: $depends"
echo "Recommends: $recommends"
# libarchive is loaded with dlopen, which the package tools cannot see, and
# only for archives; unzip only for the old ZIP methods: festra works without
# both, so they are recommended.
for dep in $(echo "$depends" | tr ',' '\n' | sed 's/(.*)//; s/|.*//' | tr -d ' '); do
  case "$dep" in
    libc6 | libstdc++6 | libgcc-s1) ;;
    *) fail "unexpected run-time dependency: $dep" ;;
  esac
done
[ "$recommends" = "libarchive13, unzip" ] || fail "Recommends is '$recommends'"
# The autopkgtest that runs the installed festra.
grep -qx "Tests: command-line" "$src/debian/tests/control" || fail "no autopkgtest command-line"
version=$(dpkg-deb -f "$deb" Version)
cmake_version=$(sed -n 's/^project(festra VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
[ "$version" = "$cmake_version" ] || fail "package version $version, CMake project version $cmake_version"

# Installed by dpkg into a scratch root (the C library is the host's: its
# dependency is not there to be met).
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
dpkg --root="$root" --force-depends --force-not-root -i "$deb" >"$work/dpkg.log" 2>&1 ||
  { cat "$work/dpkg.log"; fail "dpkg could not install it"; }
dpkg --root="$root" -L festra >"$work/files"
for f in /usr/bin/festra /usr/share/man/man1/festra.1.gz /usr/share/doc/festra/copyright \
  /usr/share/doc/festra/changelog.gz /usr/share/festra/FESTRA.DAT /usr/share/festra/Printer.Nme \
  /usr/share/festra/Printer.Cde /usr/share/festra/fPrint.WIN; do
  grep -qx "$f" "$work/files" || fail "not installed: $f"
done
# The documentation: the README, as in the source (debhelper compresses the
# larger files); the examples, which a crontab runs, as programs beside the
# samples.
doc=$root/usr/share/doc/festra
shipped() {
  local f
  for f in "$1" "$1.gz"; do [ ! -f "$f" ] || { echo "$f"; return 0; }; done
  return 1
}
readme=$(shipped "$doc/README.md") || fail "no README.md in /usr/share/doc/festra"
zcat -f "$readme" | cmp -s - "$src/README.md" || fail "$readme is not the README.md of the source"
for example in "$src"/docs/examples/*; do
  name=$(basename "$example")
  file=$root/usr/share/festra/examples/$name
  [ -f "$file" ] && [ -x "$file" ] || fail "example $name is not a program in /usr/share/festra/examples"
  cmp -s "$file" "$example" || fail "example $name differs from the source"
done
[ ! -e "$doc/examples" ] || fail "examples left in /usr/share/doc/festra"
zcat "$root/usr/share/doc/festra/changelog.gz" | grep -q "^## \[$version\] - " ||
  fail "changelog.gz is not the upstream CHANGELOG.md of $version"
grep -q "^License: Expat" "$root/usr/share/doc/festra/copyright" || fail "copyright names no MIT (Expat) licence"
zcat "$root/usr/share/man/man1/festra.1.gz" | grep -q "^\.TH FESTRA 1 \"[0-9-]*\" \"festra $version\"" ||
  fail "the manual page does not carry version $version"

festra=$root/usr/bin/festra
out=$("$festra" --version)
echo "$out"
[ "$(head -n 1 <<<"$out")" = "festra $version" ] || fail "--version does not say festra $version"
grep -q "MIT" <<<"$out" || fail "--version names no licence"
help=$("$festra" --help)
[[ "$help" == */usr/share/festra* ]] || fail "--help does not name the samples folder"
