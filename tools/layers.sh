#!/usr/bin/env bash
# Fails when a file under src/ includes a header of a folder above its own. The layers, from
# the bottom: base (the stop, formatting, integer helpers, the decimal reader, valid UTF-8);
# map (records, layout, references, what the engine makes of flags), and beside it wad (Doom's
# WAD files: the header, the directory, the sprite frames); game (the game's rules:
# what its tags and tiles mean), beside io (the
# console, the terminal, the file seam, the load and the write-back); the operations, reports
# and sprites below repair and textures; and the two programs on top, driver (torvanel) and
# check (torvanel-check), which never include each other.
set -euo pipefail
cd "$(dirname "$0")/.."
declare -A allowed=(
  [base]="base"
  [map]="base map"
  [wad]="base map wad"
  [game]="base map game"
  [io]="base map wad io"
  [reports]="base map wad game io reports"
  [sprites]="base map wad game io sprites"
  [repair]="base map wad game io reports sprites repair"
  [textures]="base map wad game io reports textures"
  [driver]="base map wad game io reports sprites repair textures driver"
  [check]="base map wad game io reports sprites repair textures check"
)
status=0
for file in $(git ls-files 'src/*.cpp' 'src/*.h'); do
  folder=$(echo "$file" | cut -d/ -f2)
  [ -n "${allowed[$folder]+x}" ] || { echo "$file: src/$folder is no known layer"; status=1; continue; }
  while read -r included; do
    target=${included%%/*}
    case " ${allowed[$folder]} " in
      *" $target "*) ;;
      *) echo "$file includes $included: $folder may include only ${allowed[$folder]}"; status=1 ;;
    esac
  done < <(sed -n 's/^#include "\([a-z]*\/[^"]*\)"/\1/p' "$file")
done
[ "$status" = 0 ] && echo "includes point one way"
exit "$status"
