#!/usr/bin/env bash
# tools/packages.sh with a stubbed package query, installer, sudo and user id: nothing is
# ever installed. Usage: packages_test.sh PATH/TO/packages.sh
set -uo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stubs=$work/stubs
mkdir -p "$stubs"

# dpkg-query -W -f=... NAME: installed when NAME is in $STUB_INSTALLED. Without a NAME, every
# package: one installed package that provides $STUB_PROVIDED.
cat >"$stubs/dpkg-query" <<'STUB'
#!/usr/bin/env bash
name=${!#}
if [[ $name == -f=* ]]; then
  printf 'ii |%s\n' "${STUB_PROVIDED-}"
  exit 0
fi
case " $STUB_INSTALLED " in *" $name "*) printf 'install ok installed' ;; *) exit 1 ;; esac
STUB
# The installer records what it was asked to do.
# It talks as much as apt-get does (to its own output), and fails when $STUB_APT_FAILS is set.
cat >"$stubs/apt-get" <<'STUB'
#!/usr/bin/env bash
echo "apt-get $*" >>"$STUB_LOG"
for i in $(seq 500); do echo "Unpacking package $i ..."; done
[ -z "${STUB_APT_FAILS-}" ] || [ "$1" = update ] || { echo "E: Unable to locate package ${!#}"; exit 100; }
STUB
# sudo -n works when $STUB_SUDO is "works", else it would ask for a password.
cat >"$stubs/sudo" <<'STUB'
#!/usr/bin/env bash
[ "$STUB_SUDO" = works ] || exit 1
[ "$1" = -n ] && shift
[ "$1" = true ] && exit 0
echo "sudo" >>"$STUB_LOG"
exec "$@"
STUB
cat >"$stubs/id" <<'STUB'
#!/usr/bin/env bash
echo "$STUB_UID"
STUB
chmod +x "$stubs"/*

failures=0
fail() {
  echo "FAIL: $1" >&2
  failures=$((failures + 1))
}

# run INSTALLED UID SUDO GROUP...: the status in $status, the output in $out/$err, the
# installer's log in $log.
run() {
  local installed=$1 uid=$2 sudo=$3
  shift 3
  : >"$work/log"
  rm -f "$work/packages.log"
  STUB_INSTALLED=$installed STUB_PROVIDED=${provided-} STUB_UID=$uid STUB_SUDO=$sudo STUB_LOG=$work/log \
    PACKAGES_LOG=$work/packages.log PATH="$stubs:/usr/bin:/bin" bash "$script" "$@" >"$work/out" 2>"$work/err"
  status=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
  log=$(cat "$work/log")
}

everything="cmake make g++ libsdl2-dev libpng-dev zlib1g-dev console-setup-linux libboost-dev libqrencode-dev nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev clang-format-14"

# Nothing missing: silent, nothing run.
run "$everything" 1000 no build tests
[ "$status" -eq 0 ] || fail "all present: status $status"
[ -z "$out$err$log" ] || fail "all present: expected silence, got '$out$err' and '$log'"

# Missing, as root: apt-get directly, only for what is missing.
run "cmake make g++ libpng-dev zlib1g-dev console-setup-linux libboost-dev libqrencode-dev nlohmann-json3-dev" 0 no build
[ "$status" -eq 0 ] || fail "root: status $status ($err)"
[[ $log == *"apt-get install -y -qq --no-install-recommends libsdl2-dev"* ]] || fail "root: installer log '$log'"
[[ $log != *sudo* ]] || fail "root: used sudo"

# What apt-get says goes to the log; the user sees one line.
[ "$out" = "Installing the missing Debian packages: libsdl2-dev (apt-get's output in $work/packages.log) ... done" ] ||
  fail "root: one line expected, got '$out'"
[ "$(grep -c Unpacking "$work/packages.log")" -eq 1000 ] || fail "root: apt-get's output not in the log"
# An install that fails says so, with the end of the log, and the status is 1.
STUB_APT_FAILS=1 run "cmake make g++ libpng-dev zlib1g-dev console-setup-linux libboost-dev libqrencode-dev nlohmann-json3-dev" 0 no build
[ "$status" -eq 1 ] && [[ $out == *" ... failed" ]] && [[ $err == *"E: Unable to locate package libsdl2-dev"* ]] ||
  fail "failed install: status $status, '$out', '$err'"
[ "$(wc -l <<<"$err")" -le 21 ] || fail "failed install: more than the end of the log shown"

# Missing, a user whose sudo needs no password: through sudo.
run "cmake make g++" 1000 works build
[ "$status" -eq 0 ] || fail "sudo: status $status ($err)"
[[ $log == sudo* && $log == *"install -y -qq --no-install-recommends libsdl2-dev libpng-dev zlib1g-dev console-setup-linux"* ]] ||
  fail "sudo: installer log '$log'"

# Missing, neither root nor sudo: the exact line to run, status 1, nothing installed.
run "$everything" 1000 no build tests fuzz
[ "$status" -eq 1 ] || fail "no way to install: status $status"
[[ $err == *"    sudo apt-get install clang libclang-rt-14-dev"$'\n'* ]] || fail "no way to install: message '$err'"
[ -z "$log" ] || fail "no way to install: ran '$log'"

# Groups may repeat a package; it is asked for once. An unknown group is a usage error.
run "" 0 no build build
[ "$(grep -o ' cmake' <<<"$log" | wc -l)" -eq 1 ] || fail "duplicates: '$log'"
run "" 0 no bogus
[ "$status" -eq 2 ] && [[ $err == *"unknown group 'bogus'"* ]] || fail "unknown group: $status '$err'"
[ -z "$log" ] || fail "unknown group: ran '$log'"

# A package that an installed one provides counts as there (NodeSource's nodejs provides npm).
provided="nodejs-dev, npm (= 10.9.0)" run "chromium nodejs" 1000 no browser
[ "$status" -eq 0 ] && [ -z "$out$err$log" ] || fail "provided: status $status '$err' '$log'"
run "chromium nodejs" 0 no browser
[[ $log == *"--no-install-recommends npm" ]] || fail "not provided: installer log '$log'"

# The page is built without the browser the tests drive, and its npm tools.
run "" 0 no web
[[ $log == *"--no-install-recommends emscripten nodejs python3" ]] || fail "web: installer log '$log'"
run "" 0 no web browser
[[ $log == *"--no-install-recommends emscripten nodejs python3 chromium npm" ]] || fail "web browser: '$log'"

# --missing only names what is missing: nothing installed, status 1; silent when all is there.
run "chromium nodejs npm" 0 no --missing web
[ "$status" -eq 1 ] && [ "$out" = "emscripten python3" ] && [ -z "$log" ] ||
  fail "--missing: status $status, '$out', ran '$log'"
run "$everything" 1000 no --missing build tests
[ "$status" -eq 0 ] && [ -z "$out$err$log" ] || fail "--missing, none: status $status '$out$err'"

[ "$failures" -eq 0 ] && echo "packages.sh: all cases pass"
exit "$failures"
