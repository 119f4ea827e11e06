#!/usr/bin/env bash
# clang-tidy (Debian 12's clang-tidy-14) with the checks of .clang-tidy over every source file
# of the project that BUILD_DIR's compile_commands.json names (make tidy). Prints what it
# finds and how many; status 1 when it finds anything.
#   tools/tidy.sh BUILD_DIR [JOBS]
set -euo pipefail
build=$(cd "$1" && pwd)
jobs=${2:-$(nproc 2>/dev/null || echo 2)}
cd "$(dirname "$0")/.."
root=$(pwd)
tidy=${CLANG_TIDY:-clang-tidy-14}
command -v "$tidy" >/dev/null 2>&1 || {
  echo "tidy: $tidy is not installed (the Debian package clang-tidy-14; tools/packages.sh tidy installs it)" >&2
  exit 1
}
[ -f "$build/compile_commands.json" ] || {
  echo "tidy: $build has no compile_commands.json (configure it with CMake first)" >&2
  exit 1
}

# The project's own translation units (the tests' and tools' too), once each.
mapfile -t files < <(sed -n 's|^ *"file": *"\(.*\)",\{0,1\} *$|\1|p' "$build/compile_commands.json" |
                       grep -E "^$root/(src|tools|tests|bench|fuzz)/" | sort -u)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# The build's flags are GCC's; clang is told to pass over the warning options it lacks.
printf '%s\0' "${files[@]}" |
  xargs -0 -P "$jobs" -n 4 "$tidy" -p "$build" --quiet --extra-arg=-Wno-unknown-warning-option >"$log" 2>/dev/null || true
# A finding in a header shows once, however many files include it.
findings=$(grep -E '^/.*:[0-9]+:[0-9]+: (warning|error): ' "$log" | sort -u || true)
if [ -z "$findings" ]; then
  echo "tidy: nothing found in ${#files[@]} files"
  exit 0
fi
awk '/^\/.*:[0-9]+:[0-9]+: (warning|error): / { skip = seen[$0]++ } !skip' "$log"
echo
echo "tidy: $(wc -l <<<"$findings") finding(s) in ${#files[@]} files:"
sed -E 's/.*\[([a-z0-9.,-]+)\]$/\1/' <<<"$findings" | sort | uniq -c | sort -rn
exit 1
