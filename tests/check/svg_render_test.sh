#!/usr/bin/env bash
# The checker's pictures are valid SVG: an XML parser reads them and a real SVG renderer draws
# them at the size they give, for the example maps (whole and framed) and every loadable
# corpus map. Usage: svg_render_test.sh path/to/torvanel-check path/to/examples [corpus]
set -euo pipefail
check=$1
examples=$2
corpus=${3:-}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
pictures=("$examples/case1.map" "$examples/case1.map --sector 5" "$examples/demo.map --sector 1")
if [ -n "$corpus" ] && [ -d "$corpus" ]; then
  for map in "$corpus"/*.map; do
    case "$map" in *overlimit*) ;; *) pictures+=("$map" "$map --sector 1") ;; esac
  done
fi
n=0
for picture in "${pictures[@]}"; do
  read -r map options <<<"$picture"
  n=$((n + 1))
  status=0
  # shellcheck disable=SC2086
  "$check" "$map" --svg "$out/$n.svg" $options >/dev/null || status=$?
  [ "$status" -le 1 ] || { echo "torvanel-check $picture ended with $status"; exit 1; }
  rsvg-convert -o "$out/$n.png" "$out/$n.svg"
  python3 - "$out/$n.svg" "$out/$n.png" "$picture" <<'PY'
import struct, sys
import xml.etree.ElementTree as ET
svg, png, picture = sys.argv[1:]
root = ET.parse(svg).getroot()
assert root.tag == "{http://www.w3.org/2000/svg}svg", root.tag
assert root.findall("{http://www.w3.org/2000/svg}line"), picture + ": no walls drawn"
data = open(png, "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
size = struct.unpack(">II", data[16:24])
assert size == (round(float(root.get("width"))), round(float(root.get("height")))), (picture, size)
assert max(size) > 1600, (picture, size)
PY
done
echo "$n pictures parse and render"
