#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a set time, a few at once, and fails when any of
# them finds a crash, a sanitizer report, a timeout or a broken invariant.
#   fuzz/run.sh BUILD_DIR SECONDS [PARALLEL] [DATA_DIR]
# Seeds: fuzz/corpus/<target>/ (made by make_seeds.py) plus the shipped pictures and songs from
# DATA_DIR (a build's data folder) and data/. Each target's grown corpus is kept in
# BUILD_DIR/corpus/<target>/ so that later runs go on from it; findings go to
# BUILD_DIR/findings/<target>/.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "$1" && pwd)"
seconds="$2"
parallel="${3:-2}"
data="${4:-$root/build/data}"

seeds_for() {  # the shipped files that suit a target
  case "$1" in
    module_play) ls "$data"/*.amd 2>/dev/null ;;
    archive_show) ls "$data"/Ansi.dat 2>/dev/null ;;
    ansi_stream) ls "$root"/data/screens/*.ans 2>/dev/null ;;
    song_source) ls "$root"/data/songs/*.bsong 2>/dev/null ;;
  esac
}

run_one() {
  local t="$1" exe="$build/fuzz/fuzz_$1"
  local corpus="$build/corpus/$t" shipped="$build/seeds/$t" findings="$build/findings/$t"
  mkdir -p "$corpus" "$shipped" "$findings"
  for f in $(seeds_for "$t"); do cp -f "$f" "$shipped/"; done
  local dict=()
  [ -f "$root/fuzz/dict/$t.dict" ] && dict=(-dict="$root/fuzz/dict/$t.dict")
  local log="$build/findings/$t.log"
  "$exe" "${dict[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=70000 -print_final_stats=1 -artifact_prefix="$findings/" \
    "$corpus" "$root/fuzz/corpus/$t" "$shipped" >"$log" 2>&1
  local rc=$?
  local runs
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
  if [ $rc -eq 0 ]; then
    echo "fuzz_$t: ${runs:-?} inputs in ${seconds} s, no finding"
  else
    echo "fuzz_$t: FAILED (exit $rc), findings in $findings; the end of its log:"
    tail -40 "$log"
  fi
  return $rc
}
export -f run_one seeds_for
export build seconds data root

targets=$(cd "$root/fuzz" && ls *.cpp | sed 's/\.cpp$//')
passed=0
failed=0
while read -r line; do
  echo "$line"
  case "$line" in
    fuzz_*": FAILED"*) failed=$((failed + 1)) ;;
    fuzz_*"no finding") passed=$((passed + 1)) ;;
  esac
done < <(printf '%s\n' $targets | xargs -P "$parallel" -I{} bash -c 'run_one {}')
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
