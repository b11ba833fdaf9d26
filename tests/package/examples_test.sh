#!/usr/bin/env bash
# The examples the package ships (docs/examples) do what they say, run with
# the real festra and with stand-ins for mail, curl and lp that record what
# they were given.
#
#   examples_test.sh SOURCE FESTRA SAMPLES
set -euo pipefail
src=$1
festra=$2
samples=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "examples test: $*"; exit 1; }

bin=$work/bin
mkdir -p "$bin" "$work/data" "$work/empty"
ln -s "$festra" "$bin/festra"
for tool in mail curl lp; do
  cat >"$bin/$tool" <<STUB
#!/bin/sh
printf '%s\n' "\$@" >"$work/$tool.args"
if [ $tool = curl ]; then
  for a in "\$@"; do case \$a in @*) cat "\${a#@}" >"$work/$tool.in" ;; esac; done
else
  cat >"$work/$tool.in"
fi
exit \${STUB_STATUS:-0}
STUB
  chmod +x "$bin/$tool"
done
# lpoptions tells what the queue is: STUB_QUEUE for "-p QUEUE", STUB_OPTIONS
# for "-p QUEUE -l" (nothing, as for a queue lpoptions does not know, unless set).
cat >"$bin/lpoptions" <<'STUB'
#!/bin/sh
case "$*" in
  *-l*) printf '%s\n' "${STUB_OPTIONS:-}" ;;
  *) printf '%s\n' "${STUB_QUEUE:-}" ;;
esac
STUB
chmod +x "$bin/lpoptions"
export PATH=$bin:$PATH
cp "$samples/FESTRA.DAT" "$work/data/"
year=$(date +%Y)
LC_ALL=C.UTF-8 festra --csv --sort date --year "$year" --directory "$work/data" >"$work/expected"

# The year's list by mail, and posted to a web address.
sh "$src/docs/examples/holidays-by-mail" "$work/data" sysop@example.org
[ "$(cat "$work/mail.args")" = "$(printf '%s\n' -s "Holidays of $year" sysop@example.org)" ] ||
  fail "mail was called with: $(cat "$work/mail.args")"
cmp -s "$work/mail.in" "$work/expected" || fail "the mail is not festra --csv --sort date of $year"
sh "$src/docs/examples/holidays-by-mail" "$work/data" https://bbs.example.org/holidays
grep -qx https://bbs.example.org/holidays "$work/curl.args" || fail "curl did not get the address"
cmp -s "$work/curl.in" "$work/expected" || fail "the post is not festra --csv --sort date of $year"
# A failure of festra stops it with festra's message, and nothing is sent.
rm -f "$work/mail.args"
if sh "$src/docs/examples/holidays-by-mail" "$work/empty" sysop@example.org 2>"$work/err"; then
  fail "no FESTRA.DAT, and the script succeeded"
fi
grep -q "FESTRA.DAT: File Not Found!" "$work/err" || fail "festra's message is missing: $(cat "$work/err")"
[ ! -e "$work/mail.args" ] || fail "a mail went out without a list"

# A job in code page 437 reaches lp as UTF-8, with the queue and the options.
printf 'Caf\202 \304\r\n\f' | sh "$src/docs/examples/print-to-cups" office -n 2
[ "$(cat "$work/lp.args")" = "$(printf '%s\n' -s -d office -t 'Festra! holiday list' -n 2)" ] ||
  fail "lp was called with: $(cat "$work/lp.args")"
[ "$(od -An -tx1 "$work/lp.in" | tr -d ' \n')" = "436166c3a920e294800d0a0c" ] ||
  fail "lp got: $(od -c "$work/lp.in")"
# A raw queue gets the bytes as they are, with -o raw.
printf 'Caf\202\r\n\f' | STUB_QUEUE="copies=1 printer-make-and-model='Local Raw Printer'" \
  sh "$src/docs/examples/print-to-cups" epson
[ "$(cat "$work/lp.args")" = "$(printf '%s\n' -s -d epson -t 'Festra! holiday list' -o raw)" ] ||
  fail "lp was called for a raw queue with: $(cat "$work/lp.args")"
[ "$(od -An -tx1 "$work/lp.in" | tr -d ' \n')" = "436166820d0a0c" ] ||
  fail "a raw queue got: $(od -c "$work/lp.in")"
# A text-only queue gets only letters of its printer's character set.
for set in "ASCII:43616665205374726173736520" "CP437:436166c3a92053747261c39f6520"; do
  printf 'Caf\202 Stra\341e \r\n' |
    STUB_OPTIONS="PrinterEncoding/Printer's Character Encoding: CP850 *${set%%:*} ROMAN8" \
      sh "$src/docs/examples/print-to-cups" office
  [ "$(od -An -tx1 "$work/lp.in" | tr -d ' \n')" = "${set#*:}0d0a" ] ||
    fail "a text-only queue in ${set%%:*} got: $(od -c "$work/lp.in")"
done
# lp's failure is the script's, for festra's "Print failed (exit n)".
status=0
printf 'x\r\n' | STUB_STATUS=1 sh "$src/docs/examples/print-to-cups" office || status=$?
[ "$status" -eq 1 ] || fail "a failing lp gave exit status $status"
echo "examples test: both examples work"
