#!/usr/bin/env bash
# The Debian packages each part of the work needs, installed when they are missing:
#
#   tools/packages.sh GROUP...      groups: build, tests, fuzz, web
#
# make play, make test and .ci/run call it before they build. It says nothing when every
# package is there. Otherwise it installs the missing ones with apt-get, as root directly or
# through sudo when sudo needs no password; when neither can, it stops with the one
# apt-get line to run.
set -euo pipefail

packages_of() {
  case "$1" in
    # The game, its tools and its data; the window's fonts are read at run time.
    build) echo cmake make g++ libsdl2-dev libpng-dev zlib1g-dev console-setup-linux ;;
    # The unit, scenario and end-to-end tests, and the benchmarks built beside them.
    tests) echo libgtest-dev libgmock-dev libbenchmark-dev ;;
    # libFuzzer with the sanitizers.
    fuzz) echo clang libclang-rt-14-dev ;;
    # The browser build (its own build folder).
    web) echo ;;
    *) return 1 ;;
  esac
}

if [ "$#" -eq 0 ]; then
  echo "usage: tools/packages.sh GROUP...   (groups: build, tests, fuzz, web)" >&2
  exit 2
fi

wanted=()
for group in "$@"; do
  if ! list=$(packages_of "$group"); then
    echo "packages.sh: unknown group '$group' (groups: build, tests, fuzz, web)" >&2
    exit 2
  fi
  for p in $list; do
    case " ${wanted[*]-} " in *" $p "*) ;; *) wanted+=("$p") ;; esac
  done
done

installed() {
  local status
  status=$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null) || return 1
  [[ $status == *" ok installed" ]]
}

missing=()
for p in "${wanted[@]+"${wanted[@]}"}"; do
  installed "$p" || missing+=("$p")
done
[ "${#missing[@]}" -eq 0 ] && exit 0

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

echo "Installing the missing Debian packages: ${missing[*]}"
"${as_root[@]+"${as_root[@]}"}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]+"${as_root[@]}"}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
