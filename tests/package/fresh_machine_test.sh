#!/usr/bin/env bash
# The README's commands on a fresh machine: a minimal Debian root of this
# machine's release (debootstrap --variant=minbase, from the mirror in this
# machine's apt configuration) gets a clean clone of the source. There, before
# anything else has installed a package, ./scripts/package installs what the
# package build needs (debian/control's Build-Depends) and builds the
# package, which apt installs (README in /usr/share/doc/festra, the examples in
# /usr/share/festra/examples); the autopkgtest's tests run the installed
# festra, and the package is purged again. Then ./scripts/demo installs what
# the build needs, builds, lays out demo/ and runs festra (in a tmux pane: the
# test waits for the main menu and ends it with Esc); and then ./scripts/test
# passes.
#
# Exit 77 (skipped) where such a root cannot be made: not root, no
# debootstrap, no mounts, no mirror; and inside that root itself, where it
# would run itself again.
set -euo pipefail
src=$1
skip() { echo "fresh machine test skipped: $*"; exit 77; }
fail() { echo "fresh machine test: $*"; exit 1; }

[ -z "${FESTRA_IN_FRESH_ROOT:-}" ] || skip "this is the fresh root already (it would run itself again)"
[ "$(id -u)" -eq 0 ] || skip "not root: debootstrap, chroot and mounts need root"
command -v debootstrap >/dev/null || skip "no debootstrap (Debian package debootstrap)"
command -v tmux >/dev/null || skip "no tmux to run the demo in"
unshare --mount --propagation private true 2>/dev/null || skip "no mount namespaces here"
. /etc/os-release
suite=${VERSION_CODENAME:-}
[ -n "$suite" ] || skip "no VERSION_CODENAME in /etc/os-release"
# The mirror this machine's apt takes its release from.
mirror_of() {
  apt-get indextargets --format '$(RELEASE) $(REPO_URI)' 'Created-By: Packages' 2>/dev/null |
    awk -v s="$suite" '$1 == s { print $2; exit }'
}
mirror=$(mirror_of)
[ -n "$mirror" ] || { apt-get update -qq >/dev/null 2>&1 || true; mirror=$(mirror_of); }
[ -n "$mirror" ] || skip "no mirror for $suite in the apt configuration"

work=$(mktemp -d "${TMPDIR:-/tmp}/festra-fresh.XXXXXX")
root=$work/root
tmux_socket=festra-fresh-$$
cleanup() {
  tmux -L "$tmux_socket" kill-server 2>/dev/null || true
  # The mounts live in namespaces that ended with their processes: nothing of
  # the host is mounted below the root any more.
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT
step_start=$SECONDS
step() {
  echo "fresh machine test: $1 ($((SECONDS - step_start)) s)"
  step_start=$SECONDS
}

if ! debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$work/debootstrap.log" 2>&1; then
  tail -n 20 "$work/debootstrap.log"
  skip "debootstrap of $suite from $mirror failed"
fi
step "debootstrap --variant=minbase $suite"
cp /etc/resolv.conf "$root/etc/resolv.conf"
git clone -q "$src" "$root/src"
git -C "$root/src" log -1 --format='fresh machine test: source at %h %s'

# Runs a command in the root as a fresh login would: its own mount namespace
# (the root a mount point of its own, /dev and /proc), a plain environment.
cat >"$work/enter" <<'ENTER'
#!/bin/bash
root=$1
shift
exec unshare --mount --propagation private bash -c '
  root=$1
  shift
  mount --bind "$root" "$root"
  mount --rbind /dev "$root/dev"
  mount -t proc proc "$root/proc"
  exec chroot "$root" env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root TERM="${TERM:-xterm}" FESTRA_IN_FRESH_ROOT=1 bash -c "$*"
' _ "$root" "$@"
ENTER
chmod +x "$work/enter"

if ! "$work/enter" "$root" 'cd /src && ./scripts/package' >"$work/package.log" 2>&1; then
  tail -n 40 "$work/package.log"
  fail "./scripts/package failed on the fresh machine"
fi
deb=$(tail -n 1 "$work/package.log")
[ -f "$root/src/$deb" ] || { cat "$work/package.log"; fail "./scripts/package made no $deb"; }
step "./scripts/package installed what it needs and built $deb"
if ! "$work/enter" "$root" "cd /src && export DEBIAN_FRONTEND=noninteractive &&
    apt-get install -y -qq ./$deb && festra --version &&
    ls /usr/share/doc/festra/README.md* && test -x /usr/share/festra/examples/print-to-cups &&
    debian/tests/command-line && debian/tests/terminal &&
    apt-get purge -y -qq festra" >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  fail "apt install ./$deb, or the installed festra, failed"
fi
step "apt installed $deb; the autopkgtest passed on it, and it was purged again"

# ./scripts/demo in an 80 x 25 tmux pane that stays after it ends.
tmux -L "$tmux_socket" -f /dev/null new-session -d -x 80 -y 25 \
  "$work/enter $root 'cd /src && ./scripts/demo; echo \$? >/demo.status'"
tmux -L "$tmux_socket" set-option -g remain-on-exit on >/dev/null
screen() { tmux -L "$tmux_socket" capture-pane -p -t 0 2>/dev/null || true; }
# The pane with what scrolled off it: the demo's own messages.
history() { tmux -L "$tmux_socket" capture-pane -p -S -100 -t 0 2>/dev/null || true; }
deadline=$((SECONDS + 1200))
until grep -q "Holiday Database Options" <<<"$(screen)"; do
  [ ! -e "$root/demo.status" ] || { history; fail "scripts/demo ended before the main menu"; }
  [ "$SECONDS" -lt "$deadline" ] || { history; fail "no main menu within 20 minutes"; }
  sleep 1
done
step "./scripts/demo installed, built and showed the main menu"
tmux -L "$tmux_socket" send-keys -t 0 Escape
deadline=$((SECONDS + 30))
until [ -e "$root/demo.status" ]; do
  [ "$SECONDS" -lt "$deadline" ] || { screen; fail "festra did not end on Esc"; }
  sleep 0.2
done
[ "$(cat "$root/demo.status")" = 0 ] || { history; fail "scripts/demo exited $(cat "$root/demo.status")"; }
grep -q "REMEMBER" <<<"$(screen)" || { screen; fail "no exit reminder"; }
for f in FESTRA.DAT Printer.Nme Printer.Cde fPrint.WIN FESTRA.INI; do
  [ -f "$root/src/demo/$f" ] || fail "demo/$f is missing"
done
step "Esc ended festra with the exit reminder; demo/ holds the data files"

if ! "$work/enter" "$root" 'cd /src && ./scripts/test' >"$work/test.log" 2>&1; then
  tail -n 60 "$work/test.log"
  fail "./scripts/test failed in the fresh root"
fi
grep -E "tests passed|tests failed" "$work/test.log" || true
step "./scripts/test passed"
