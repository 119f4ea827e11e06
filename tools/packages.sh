#!/usr/bin/env bash
# The Debian packages each part of the work needs, installed when they are missing:
#
#   tools/packages.sh GROUP...             groups: build, tests, fuzz, web, browser, tidy
#   tools/packages.sh --missing GROUP...   only names the missing ones (status 1 when any)
#
# make play, make test and .ci/run call it before they build. It says nothing when every
# package is there. Otherwise it installs the missing ones with apt-get, as root directly or
# through sudo when sudo needs no password, in one line of its own: apt-get's output goes to
# build/packages.log (PACKAGES_LOG=FILE for another), shown only when the install fails. When
# neither root nor sudo can, it stops with the one apt-get line to run.
set -euo pipefail
groups="build, tests, fuzz, web, browser, tidy"

packages_of() {
  case "$1" in
    # The game, its tools and its data (party mode: the phones' server, its messages, the QR
    # code); the window's fonts are read at run time.
    build) echo cmake make g++ libsdl2-dev libpng-dev zlib1g-dev console-setup-linux libboost-dev libqrencode-dev \
      nlohmann-json3-dev ;;
    # The unit, scenario and end-to-end tests, the benchmarks built beside them, and the
    # formatter the format check and make format are pinned to.
    tests) echo libgtest-dev libgmock-dev libbenchmark-dev clang-format-14 ;;
    # libFuzzer with the sanitizers.
    fuzz) echo clang libclang-rt-14-dev ;;
    # The web page (its own build folder, built by emscripten under node) and its local server.
    web) echo emscripten nodejs python3 ;;
    # The page's tests in a real browser (and its benchmark and pictures), which drive
    # chromium from node with an npm package.
    browser) echo chromium nodejs npm ;;
    # make tidy's static checks.
    tidy) echo clang-tidy-14 ;;
    *) return 1 ;;
  esac
}

only_name=false
if [ "${1-}" = --missing ]; then
  only_name=true
  shift
fi
if [ "$#" -eq 0 ]; then
  echo "usage: tools/packages.sh [--missing] GROUP...   (groups: $groups)" >&2
  exit 2
fi

wanted=()
for group in "$@"; do
  if ! list=$(packages_of "$group"); then
    echo "packages.sh: unknown group '$group' (groups: $groups)" >&2
    exit 2
  fi
  for p in $list; do
    case " ${wanted[*]-} " in *" $p "*) ;; *) wanted+=("$p") ;; esac
  done
done

# Installed itself, or provided by an installed package: NodeSource's nodejs, for one,
# provides npm, and Debian's npm cannot be installed beside it.
installed() {
  local status
  if status=$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null) && [[ $status == *" ok installed" ]]; then
    return 0
  fi
  dpkg-query -W -f='${db:Status-Abbrev}|${Provides}\n' 2>/dev/null |
    awk -F'|' -v wanted="$1" '
      $1 ~ /^ii/ { n = split($2, provided, /, */)
                   for (i = 1; i <= n; i++) { split(provided[i], name, " "); if (name[1] == wanted) found = 1 } }
      END { exit !found }'
}

missing=()
for p in "${wanted[@]+"${wanted[@]}"}"; do
  installed "$p" || missing+=("$p")
done
[ "${#missing[@]}" -eq 0 ] && exit 0
if $only_name; then
  echo "${missing[*]}"
  exit 1
fi

if [ "$(id -u)" = 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  as_root=(sudo -n)
else
  {
    echo "These Debian packages are missing: ${missing[*]}"
    echo "Install them with"
    echo
    echo "    sudo apt-get install ${missing[*]}"
    echo
    echo "and run the same make command again."
  } >&2
  exit 1
fi

# apt-get says about a thousand lines on a fresh machine: they go to the log, kept for when
# something goes wrong. A log made by root in a user's checkout (sudo make install) is given to
# the checkout's owner, as everything else in it is.
root=$(cd "$(dirname "$0")/.." && pwd)
log=${PACKAGES_LOG:-$root/build/packages.log}
mkdir -p "$(dirname "$log")"
: >"$log"
if [ "$(id -u)" = 0 ]; then
  owner=$(stat -c %u:%g "$root")
  [ "$owner" = 0:0 ] || chown "$owner" "$log" "$(dirname "$log")" 2>/dev/null || true
fi
shown_log=${log#"$PWD"/}
printf 'Installing the missing Debian packages: %s (apt-get'"'"'s output in %s) ... ' "${missing[*]}" "$shown_log"
if "${as_root[@]+"${as_root[@]}"}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq >>"$log" 2>&1 &&
  "${as_root[@]+"${as_root[@]}"}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >>"$log" 2>&1; then
  echo done
else
  echo failed
  {
    echo "apt-get could not install them; the end of $shown_log:"
    tail -n 20 "$log"
  } >&2
  exit 1
fi
