#!/usr/bin/env bash
# scripts/check-layers on a small tree: it reports exactly the includes that
# point against its table (nested layers and test helpers included) and passes
# a tree without them.
#
#   check_layers_test.sh SOURCE_ROOT
set -euo pipefail
check=$1/scripts/check-layers
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
cd "$tree"
mkdir -p scripts core platform tui print holidays/dialogs holidays/tests
cat > scripts/layers.txt <<'TABLE'
# comment
core:
platform:         core
tui:              platform core
print:            platform core
holidays:         print platform core
holidays/dialogs: holidays print tui platform core
TABLE
printf '#include "core/keys.h"\n#include <vector>\n#include "tui/screen.h"\n' > platform/a.cpp
printf '#include "print/b.h"\n#include "holidays/dialogs/e.h"\n  #  include "tui/t.h"\n' > holidays/c.h
printf '#include "holidays/c.h"\n#include "tui/t.h"\n#include "tests/support/s.h"\n' > holidays/dialogs/e.h
printf '#include "holidays/tests/f.h"\n#include "tests/support/s.h"\n#include "print/tests/p.h"\n' \
  > holidays/tests/d.cpp
printf '#include "holidays/dialogs/e.h"\n#include "app/z.h"\n#include "local.h"\n' >> holidays/tests/d.cpp

want='holidays/c.h:2: holidays/dialogs/e.h: holidays may not include holidays/dialogs
holidays/c.h:3: tui/t.h: holidays may not include tui
holidays/dialogs/e.h:3: tests/support/s.h: test code outside the tests
holidays/tests/d.cpp:3: print/tests/p.h: the test helpers of print
holidays/tests/d.cpp:4: holidays/dialogs/e.h: holidays may not include holidays/dialogs
holidays/tests/d.cpp:5: app/z.h: a folder that scripts/layers.txt does not list
holidays/tests/d.cpp:6: local.h: not a path from the source root
platform/a.cpp:3: tui/screen.h: platform may not include tui'
status=0
got=$("$check" "$tree" 2>&1) || status=$?
[ "$status" -eq 1 ] || { echo "exit status $status, want 1"; exit 1; }
got=$(grep -v '^check-layers:' <<<"$got")
if [ "$got" != "$want" ]; then
  echo "reported:"; echo "$got"; echo "wanted:"; echo "$want"
  exit 1
fi

# Without the wrong-way includes the tree passes.
sed -i '/dialogs\|tui/d' holidays/c.h platform/a.cpp
sed -i '/print\/tests\|dialogs\|app\/\|local/d' holidays/tests/d.cpp
sed -i '/tests\/support/d' holidays/dialogs/e.h
"$check" "$tree"
