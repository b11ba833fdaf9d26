#!/usr/bin/env bash
# Configures festra for the private prefix DIR/prefix, builds it in DIR/build
# (no tests, no benchmarks) and installs it there afresh, as a sysop's
# "cmake --install" would: the installed-tree test then runs that festra.
#
#   install_tree.sh SOURCE DIR [CXX]
set -euo pipefail
src=$1
dir=$2
cxx=${3:-c++}
cmake -S "$src" -B "$dir/build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER="$cxx" \
  -DFESTRA_TESTS=OFF -DFESTRA_BENCH=OFF -DCMAKE_INSTALL_PREFIX="$dir/prefix" >"$dir.log" 2>&1 ||
  { cat "$dir.log"; exit 1; }
cmake --build "$dir/build" -j 4 >>"$dir.log" 2>&1 || { tail -n 40 "$dir.log"; exit 1; }
rm -rf "$dir/prefix"
cmake --install "$dir/build" >>"$dir.log" 2>&1 || { tail -n 20 "$dir.log"; exit 1; }
# The examples are programs a crontab may run, beside the samples.
for example in "$src"/docs/examples/*; do
  [ -x "$dir/prefix/share/festra/examples/$(basename "$example")" ] ||
    { echo "install_tree: $(basename "$example") is not a program in share/festra/examples"; exit 1; }
done
echo "installed in $dir/prefix"
