#!/usr/bin/env bash
# Holds every #include "..." of the project's code against the README's table of folders (its
# "May use" column), so that an include in the wrong direction stops the tests even where it
# would compile and link: every library sees the whole src/ tree, and a header-only piece
# needs no library at all.
#
#   tools/check_includes.sh [SOURCE_DIR]
#
# The table's first column names folders and files in backticks; its "May use" column names
# the src/ folders a row may use in backticks (and what those use in turn), single headers as
# `folder/name.h` (that header only), "any" for the programs, or nothing. Every folder of src/
# must have a row. tests/X mirrors src/X: it may use what src/X may, src/X itself, the scripted
# machine and tests/support, and the test fixtures of the folders it may use.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# The few uses the table's folder-level rule cannot say: FROM|USES|WHY. FROM is a row, a
# folder inside one, or a test folder; USES are src/ folders (with what they use) or headers.
exceptions=(
  "src/web/programs|flow|the page's programs bring the game and the web front end together, as src/main.cpp does"
  "tests/web|flow music_tools|the web front end is tested playing the game, and its card against the offline render"
  "tests/window|flow terminal|the window is held key for key and screen for screen against the terminal"
  "tests/flow|music_tools|the game's music points are tested with songs compiled for the test"
)
# Test folders that mirror no library: they test whole programs, so they may use anything.
test_programs=(tests/hardening tests/tools)
# Test support every test may use, with what it uses in turn.
test_support=(scripted)

problems=()
problem() { problems+=("$1"); }

# The table: rows of backticked paths, each with what it may use.
declare -A row_uses=()   # row path (no trailing slash) -> "any" or space-separated tokens
rows=()
in_table=false
while IFS= read -r line; do
  if ! $in_table; then
    [[ $line == \|*"| May use |"* ]] && in_table=true
    continue
  fi
  [[ $line == \|---* ]] && continue
  [[ $line == \|* ]] || break
  IFS='|' read -r _ folders _ uses _ <<<"$line"
  uses=${uses# }
  uses=${uses% }
  tokens=()
  rest=$uses
  while [[ $rest =~ \`([^\`]+)\` ]]; do
    tokens+=("${BASH_REMATCH[1]}")
    rest=${rest#*"${BASH_REMATCH[0]}"}
  done
  if [ "$uses" = any ]; then
    value=any
  elif [ "${#tokens[@]}" -gt 0 ]; then
    value="${tokens[*]}"
  elif [ "$uses" = "nothing of the project" ]; then
    value=""
  else
    problem "README.md: the row of$folders has \"$uses\" in its \"May use\" column; name folders in backticks (\`platform\`), or write any or nothing of the project"
    continue
  fi
  rest=$folders
  while [[ $rest =~ \`([^\`]+)\` ]]; do
    path=${BASH_REMATCH[1]%/}
    rest=${rest#*"${BASH_REMATCH[0]}"}
    rows+=("$path")
    row_uses[$path]=$value
    [ -e "$path" ] || problem "README.md: the table names $path, which is not there"
  done
done <README.md
if ! $in_table; then
  echo "check_includes: README.md has no table with a \"May use\" column" >&2
  exit 1
fi

# A table token: a src/ folder with a row, or one header of src/.
for token in ${row_uses[*]}; do
  [ "$token" = any ] && continue
  if [[ $token == */* ]]; then
    [ -f "src/$token" ] || problem "README.md: the table names the header \`$token\`, which is not in src/"
  elif [ -z "${row_uses[src/$token]+set}" ]; then
    problem "README.md: the table names \`$token\` in a \"May use\" column, but src/$token has no row"
  fi
done

# Every folder and file of src/ has a row (or lies inside one), as do tools/, bench/ and fuzz/.
row_of() {  # the longest row that is PATH or holds it, in $row ("" when none)
  local p=$1
  row=""
  while :; do
    if [ -n "${row_uses[$p]+set}" ]; then
      row=$p
      return 0
    fi
    [[ $p == */* ]] || return 0
    p=${p%/*}
  done
}
for path in src/* tools bench fuzz; do
  [ -e "$path" ] || continue
  [[ -f $path && ! $path =~ \.(cpp|h)$ ]] && continue
  row_of "$path"
  [ -n "$row" ] || problem "$path is not in the README's table: give it a row with what it may use"
done

# What a row may use: src/ folders (closed over what those may use) and single headers.
declare -A may_folders=() may_headers=() may_any=()
close_over() {  # KEY TOKEN...: adds the tokens and what their folders may use to KEY
  local key=$1 token
  shift
  local pending=("$@")
  while [ "${#pending[@]}" -gt 0 ]; do
    token=${pending[0]}
    pending=("${pending[@]:1}")
    if [[ $token == */* ]]; then
      may_headers[$key]+=" $token "
    elif [[ ${may_folders[$key]-} != *" src/$token "* ]]; then
      may_folders[$key]+=" src/$token "
      local next=${row_uses[src/$token]-}
      [ "$next" = any ] && next=""
      pending+=($next)
    fi
  done
}
for path in "${rows[@]}"; do
  if [ "${row_uses[$path]}" = any ]; then
    may_any[$path]=1
  else
    close_over "$path" ${row_uses[$path]}
  fi
done

# The unit a file belongs to: its row, or its folder of tests/.
unit_of() {  # FILE -> $unit ("" when it has none, already reported)
  local f=$1
  if [[ $f == tests/*/* ]]; then
    unit=${f#tests/}
    unit=tests/${unit%%/*}
  elif [[ $f == tests/* ]]; then
    unit=tests
  else
    row_of "$f"
    unit=$row
  fi
}

# Test folders: what each may use.
declare -A test_seen=()
test_rules() {  # UNIT: sets may_* for a test folder once
  local t=$1 mirror
  [ -n "${test_seen[$t]+set}" ] && return 0
  test_seen[$t]=1
  mirror=src/${t#tests/}
  local p
  for p in "${test_programs[@]}"; do
    if [ "$t" = "$p" ]; then
      may_any[$t]=1
      return 0
    fi
  done
  if [ "$t" = tests/support ] || [ "$t" = tests ]; then
    close_over "$t" "${test_support[@]}"
    return 0
  fi
  if [ -z "${row_uses[$mirror]+set}" ]; then
    problem "$t mirrors no folder of the README's table ($mirror): name it in tools/check_includes.sh or give $mirror a row"
    return 0
  fi
  close_over "$t" "${mirror#src/}" "${test_support[@]}"
  if [ -n "${may_any[$mirror]+set}" ]; then may_any[$t]=1; fi
}

declare -A extra_folders=() extra_headers=()
for e in "${exceptions[@]}"; do
  IFS='|' read -r from uses _ <<<"$e"
  [ -e "$from" ] || problem "tools/check_includes.sh: an exception is made for $from, which is not there"
  for token in $uses; do
    if [[ $token == */* && ! -f $token && ! -f src/$token ]]; then
      problem "tools/check_includes.sh: the exception for $from names $token, which is not there"
    fi
    if [[ $token == */* ]]; then
      extra_headers[$from]+=" $token "
    else
      extra_folders[$from]+=" $token "
    fi
  done
done
# Exceptions close over what their folders may use too.
for from in "${!extra_folders[@]}"; do
  close_over "extra:$from" ${extra_folders[$from]}
done

# May FILE (in UNIT) include TARGET (resolved path)?
allowed() {
  local f=$1 u=$2 target=$3 tu key header
  unit_of "$target"
  tu=$unit
  [ -n "$tu" ] || return 1  # a folder without a row, reported above
  [ "$tu" = "$u" ] && return 0
  [ -n "${may_any[$u]+set}" ] && { [[ $u == tests* || $tu != tests* ]]; return; }
  if [[ $tu == tests* ]]; then
    [[ $u == tests* ]] || return 1
    [ "$tu" = tests/support ] && return 0
    # A test folder's fixtures come with the folder they test.
    tu=src/${tu#tests/}
    header=$target
  else
    header=${target#src/}
  fi
  [[ ${may_folders[$u]-} == *" $tu "* || ${may_headers[$u]-} == *" $header "* ]] && return 0
  key=$f
  while [[ $key == */* ]]; do
    key=${key%/*}
    [[ ${may_folders[extra:$key]-} == *" $tu "* || ${extra_headers[$key]-} == *" $target "* ]] && return 0
  done
  return 1
}

# Each include, resolved as the compiler finds it: beside the file, then the include folders
# its target has (tests/ and bench/ for their own programs, src/ and tools/ for all).
search_dirs() {
  case $1 in
    tests/*) dirs=(tests src) ;;
    bench/*) dirs=(bench src) ;;
    tools/*) dirs=(src tools) ;;
    *) dirs=(src) ;;
  esac
}
checked=0
while IFS= read -r hit; do
  file=${hit%%:*}
  rest=${hit#*:}
  lineno=${rest%%:*}
  [[ $rest =~ ^[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]] || continue
  inc=${BASH_REMATCH[1]}
  checked=$((checked + 1))
  search_dirs "$file"
  target=""
  for candidate in "${file%/*}/$inc" "${dirs[@]/%//$inc}"; do
    if [ -f "$candidate" ]; then
      target=$candidate
      break
    fi
  done
  if [ -z "$target" ]; then
    problem "$file:$lineno: #include \"$inc\" is no file of the project"
    continue
  fi
  unit_of "$file"
  from=$unit
  [ -n "$from" ] || continue  # its folder is reported above
  if [[ $from == tests* ]]; then
    test_rules "$from"
    [[ ${problems[*]-} == *"$from mirrors no folder"* ]] && continue
  fi
  if ! allowed "$file" "$from" "$target"; then
    unit_of "$target"
    what=${row_uses[$from]-}
    what=${what// /, }
    [[ $from == tests* ]] && what="what ${from/tests/src} may, ${from/tests/src} itself and test support"
    problem "$file:$lineno: #include \"$inc\" reaches into ${unit:-$target}, which $from may not use (May use: ${what:-nothing of the project})"
  fi
done < <(find src tools tests bench fuzz -name node_modules -prune -o -type f \( -name '*.h' -o -name '*.cpp' \) -print0 |
           sort -z | xargs -0 grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' || true)

if [ "${#problems[@]}" -gt 0 ]; then
  printf '%s\n' "${problems[@]}" >&2
  echo "check_includes: ${#problems[@]} problem(s) with the layering of README.md's table (\"How it is built\"): mend the include, or change the table where the layering is meant to change" >&2
  exit 1
fi
echo "check_includes: $checked includes hold to the README's table"
