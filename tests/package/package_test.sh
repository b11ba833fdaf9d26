#!/usr/bin/env bash
# Builds the Debian package and checks it: its control data, its files, and the
# installed program in a scratch root.
set -euo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export FESTRA_PACKAGE_BUILD="$work/build"
deb=$(cd "$src" && ./scripts/package)
deb="$src/$deb"
[ -f "$deb" ] || { echo "no package built"; exit 1; }
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for dep in $(echo "$depends" | tr ',' '\n' | sed 's/(.*)//; s/|.*//' | tr -d ' '); do
  case "$dep" in
    libc6|libstdc++6|libgcc-s1) ;;
    *) echo "unexpected run-time dependency: $dep"; exit 1 ;;
  esac
done
# The listing goes to a file: grep -q leaving a pipe early kills dpkg-deb's tar.
dpkg-deb -c "$deb" >"$work/contents"
grep -q './usr/bin/festra$' "$work/contents" || { echo "no /usr/bin/festra"; exit 1; }
grep -q './usr/share/man/man1/festra.1' "$work/contents" || { echo "no manual page"; exit 1; }
for sample in FESTRA.DAT Printer.Nme Printer.Cde fPrint.WIN; do
  grep -q "./usr/share/festra/$sample\$" "$work/contents" || { echo "no sample $sample"; exit 1; }
done
dpkg -x "$deb" "$work/root"
help=$("$work/root/usr/bin/festra" --help)
[[ "$help" == */usr/share/festra* ]] || { echo "--help does not name the samples folder"; exit 1; }
version=$("$work/root/usr/bin/festra" --version | head -n 1)
echo "$version"
[ "$version" = "festra $(dpkg-deb -f "$deb" Version)" ] || { echo "version mismatch"; exit 1; }
rm -f "$deb"
