#!/usr/bin/env bash
# The Makefile's goals as a new user meets them: the packages each goal asks for, and make
# install and make uninstall with a prefix that holds a space, staged under DESTDIR, from
# this test build (nothing is built: the install lines are taken from make -n and run).
# Usage: make_goals_test.sh SOURCE BUILD
set -uo pipefail
source=$1 build=$2
# The make that runs the tests (make test) must not hand its own options and variables on.
unset MAKEFLAGS MFLAGS MAKELEVEL
work=$(mktemp -d)
trap 'rm -rf "$work"; rm -f "$build/install_manifest.txt"' EXIT
failures=0
fail() {
  echo "FAIL: $1" >&2
  failures=$((failures + 1))
}

# The first line of make -n GOAL: the package groups it installs when they are missing.
groups_of() {
  make -s -n --no-print-directory -C "$source" "$@" 2>/dev/null | grep -m1 '^bash tools/packages.sh' |
    sed 's/^bash tools\/packages.sh//' | xargs
}
while read -r goal expected; do
  got=$(groups_of $goal)
  [ "$got" = "${expected//,/ }" ] || fail "make $goal installs groups '$got', expected '${expected//,/ }'"
done <<'TABLE'
play build
install build
test build,tests,web,browser
test-web build,tests,web,browser
web build,web
serve-web build,web
bench-web build,tests,web,browser
fuzz build,fuzz
TABLE

# The line make install runs after its build, for this build and a prefix with a space and a
# quote in it; run here as make runs it.
prefix="/opt/my games/it's bravik"
line=$(make -s -n --no-print-directory -C "$source" install BUILD="$build" PREFIX="$prefix" 2>/dev/null |
  grep '^bash tools/install.sh install')
[ -n "$line" ] || fail "make -n install shows no install line"
stage=$work/stage
(cd "$source" && DESTDIR=$stage bash -c "$line") >"$work/out" 2>&1 || fail "install: $(cat "$work/out")"
[ -x "$stage$prefix/bin/bravik" ] || fail "install: no $prefix/bin/bravik under DESTDIR"
[ -f "$stage$prefix/share/applications/bravik.desktop" ] || fail "install: no desktop entry"

# The manifest lists every file under the prefix, the desktop entry too, none with DESTDIR.
manifest=$build/install_manifest.txt
while IFS= read -r file; do
  [[ $file == "$prefix"/* ]] || fail "manifest: '$file' is not under the prefix"
  [ -f "$stage$file" ] || fail "manifest: '$file' was not installed"
done <"$manifest"
installed=$(cd "$stage" && find . -type f | sed 's/^\.//' | sort)
[ "$installed" = "$(sort "$manifest")" ] || fail "manifest: lists '$(sort "$manifest")', installed '$installed'"
grep -qx "$prefix/share/applications/bravik.desktop" "$manifest" || fail "manifest: no desktop entry"

# make uninstall removes every file and the game's data folder, and leaves the shared folders
# (bin, share/applications) and whatever else is there.
mkdir -p "$stage$prefix/share/other"
touch "$stage$prefix/bin/another-program"
line=$(make -s -n --no-print-directory -C "$source" uninstall BUILD="$build" 2>/dev/null |
  grep '^bash tools/install.sh uninstall')
(cd "$source" && DESTDIR=$stage bash -c "$line") >"$work/out" 2>&1 || fail "uninstall: $(cat "$work/out")"
left=$(cd "$stage" && find . -mindepth 1 | sed 's/^\.//' | sort)
expected=$(printf '%s\n' /opt "/opt/my games" "$prefix" "$prefix/bin" "$prefix/bin/another-program" \
  "$prefix/share" "$prefix/share/applications" "$prefix/share/other" | sort)
[ "$left" = "$expected" ] || fail "uninstall: left '$left', expected '$expected'"
grep -q "files removed" "$work/out" || fail "uninstall says '$(cat "$work/out")'"

# Without a manifest there is nothing known to remove: it says so, status 1.
rm -f "$manifest"
(cd "$source" && DESTDIR=$stage bash -c "$line") >"$work/out" 2>&1 && fail "uninstall without a manifest succeeded"
grep -q "install_manifest.txt is missing" "$work/out" || fail "uninstall without a manifest: '$(cat "$work/out")'"

[ "$failures" -eq 0 ] && echo "make goals: all cases pass"
exit "$failures"
