#!/usr/bin/env bash
# The project's C++ sources against .clang-format, with the formatter pinned to Debian 12's
# clang-format 14, so that every machine gives the same answer:
#
#   tools/check_format.sh [SOURCE_DIR]         names the files to format (status 1 when any)
#   tools/check_format.sh --fix [SOURCE_DIR]   formats them in place (make format)
#
# It formats the .cpp and .h files of src/, tools/, tests/, bench/ and fuzz/; the pictures'
# .inc tables and the browser tests' npm packages are data, not code of ours, and are left
# alone. Without clang-format-14 it says so and stops with status 77 (a skipped test).
set -euo pipefail
fix=false
if [ "${1-}" = --fix ]; then
  fix=true
  shift
fi
cd "${1:-$(dirname "$0")/..}"

formatter=${CLANG_FORMAT:-clang-format-14}
if ! command -v "$formatter" >/dev/null 2>&1; then
  echo "check_format: $formatter is not installed (the Debian package clang-format-14; tools/packages.sh tests installs it)" >&2
  exit 77
fi
version=$("$formatter" --version)
if [[ $version != *" version 14."* ]]; then
  echo "check_format: the format is that of clang-format 14, and $formatter is: $version" >&2
  exit 1
fi

sources() {
  find src tools tests bench fuzz -name node_modules -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print0 |
    sort -z
}
jobs=$(nproc 2>/dev/null || echo 2)

if $fix; then
  sources | xargs -0 -P "$jobs" -n 16 "$formatter" --style=file -i
  exit 0
fi

# Each file whose formatted text differs from what it holds.
# shellcheck disable=SC2016  # expanded by the inner shell
unformatted=$(sources | xargs -0 -P "$jobs" -n 16 sh -c '
  for f; do "$0" --style=file "$f" | cmp -s - "$f" || echo "$f"; done' "$formatter" | sort)
if [ -n "$unformatted" ]; then
  count=$(wc -l <<<"$unformatted")
  echo "check_format: $count file(s) are not in the format of .clang-format (make format formats them):" >&2
  sed 's/^/  /' <<<"$unformatted" >&2
  exit 1
fi
echo "check_format: every source file is formatted"
