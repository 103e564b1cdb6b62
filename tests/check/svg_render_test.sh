#!/usr/bin/env bash
# The checker's pictures are valid SVG: an XML parser reads them and a real SVG renderer
# draws them. Usage: svg_render_test.sh path/to/torvanel-check path/to/examples
set -euo pipefail
check=$1
examples=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for picture in "map.svg" "sector.svg --sector 5"; do
  read -r file options <<<"$picture"
  status=0
  # shellcheck disable=SC2086
  "$check" "$examples/case1.map" --svg "$out/$file" $options >/dev/null || status=$?
  [ "$status" = 1 ] || { echo "torvanel-check ended with $status"; exit 1; }
  python3 - "$out/$file" <<'PY'
import sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
assert root.tag == "{http://www.w3.org/2000/svg}svg", root.tag
lines = root.findall("{http://www.w3.org/2000/svg}line")
assert len(lines) == 46, len(lines)
PY
  rsvg-convert -o "$out/$file.png" "$out/$file"
  python3 - "$out/$file.png" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
width, height = struct.unpack(">II", data[16:24])
assert (width, height) == (1200, 1200), (width, height)
PY
done
echo "both pictures parse and render"
