#!/usr/bin/env bash
# make install and make uninstall:
#
#   tools/install.sh install BUILD [PREFIX]   cmake --install of BUILD, to PREFIX when given
#   tools/install.sh uninstall BUILD          removes what the last install of BUILD put in place
#
# CMake lists what it installed in BUILD/install_manifest.txt, under the prefix; uninstall
# removes those files, and the game's own data folder once it is empty, never a folder it
# shares with other programs (bin, share/applications) and never the player's game folder.
# DESTDIR stages both as CMake reads it.
set -euo pipefail

usage() {
  echo "usage: tools/install.sh install BUILD [PREFIX] | uninstall BUILD" >&2
  exit 2
}
[ "$#" -ge 2 ] || usage
action=$1 build=$2 prefix=${3-}
manifest=$build/install_manifest.txt

case "$action" in
install)
  cmake --install "$build" ${prefix:+--prefix "$prefix"}
  # As root (sudo make install) in a user's build folder, the one file CMake writes there is
  # given to the folder's owner, so that nothing in it is root's.
  if [ "$(id -u)" = 0 ] && [ -f "$manifest" ]; then
    chown --reference="$build" "$manifest"
  fi
  ;;
uninstall)
  [ "$#" -eq 2 ] || usage
  if [ ! -f "$manifest" ]; then
    echo "make uninstall: $manifest is missing: it lists what make install put in place, and no install from $build is known" >&2
    exit 1
  fi
  removed=0
  folders=()
  while IFS= read -r file || [ -n "$file" ]; do
    # Only the absolute file names CMake writes; a folder is never removed as a file.
    [[ $file == /* ]] || continue
    target=${DESTDIR-}$file
    if [ -f "$target" ] || [ -L "$target" ]; then
      rm -f -- "$target"
      removed=$((removed + 1))
    fi
    folder=$(dirname -- "$target")
    case $folder in */share/bravik | */share/bravik/*) folders+=("$folder") ;; esac
  done <"$manifest"
  # The game's data folder and its own subfolders (the party's page), deepest first, each once
  # it is empty.
  if [ "${#folders[@]}" -gt 0 ]; then
    while IFS= read -r folder; do
      rmdir -- "$folder" 2>/dev/null || true
    done < <(printf '%s\n' "${folders[@]}" | sort -u -r)
  fi
  echo "make uninstall: $removed files removed (as $manifest lists them)"
  ;;
*) usage ;;
esac
