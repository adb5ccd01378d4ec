#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SVG drawings under the decode budget, measured on the real thing. Each drawing is read and drawn by an svgrender
# process of its own, held to the share of the budget it was granted; the peak is that of the whole process tree,
# those processes included (kv_tree_peak), against the decode budget, a quarter of physical memory:
#  - eight drawings of a million elements each (33 MB, some 1.8 GB each once librsvg has parsed them) converted to
#    PNG in one run, then resized into an image set in one run, every file at once on the job pool as the tools
#    run them;
#  - eight copies each of drawings whose first guess misses what they hold (entities expanding to a million
#    elements, a filter of forty floods blended at 4000 x 4000, 2 GiB of spaces gzip-compressed, named .svg and
#    .svgz) and of one librsvg panics on, among healthy ones; and eight 16-bit CMYK TIFFs of a few hundred bytes
#    that claim 64 samples a pixel. Each stays within the bound or is refused, with its reason counted;
#  - a small drawing of turbulence, displacement and blur filters resized into eight sizes of 1500 px while every
#    core is kept busy by as many busy loops: every size is made, however long the machine takes.
#   bench/svg_memory.sh [BUILD_DIR]   (default build)
set -euo pipefail

BUILD="${1:-build}"
KV="$(realpath "$BUILD/bench/kvengine" 2>/dev/null || true)"
METER="$(realpath "$BUILD/bench/kv_tree_peak" 2>/dev/null || true)"
[ -x "$KV" ] && [ -x "$METER" ] || { echo "no kvengine or kv_tree_peak in $BUILD/bench: build the project first" >&2; exit 2; }
W="$(mktemp -d "${BENCH_WORK:-${TMPDIR:-/tmp}}/kv-svg.XXXXXX")"
LOOPS=()
finish() {
  local pid
  for pid in "${LOOPS[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$W"
}
trap finish EXIT
export QT_QPA_PLATFORM=offscreen

CORES="$(env -u OMP_NUM_THREADS nproc)"
BOUND_KIB=$(($(getconf _PHYS_PAGES) * $(getconf PAGESIZE) / 4 / 1024))

# A million circles on a 1000 x 1000 grid.
awk 'BEGIN { print "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"1000\">"
             for (i = 0; i < 1000000; i++) printf "<circle cx=\"%d\" cy=\"%d\" r=\"2\"/>\n", i % 1000, int(i / 1000)
             print "</svg>" }' >"$W/dots0.svg"
for i in 1 2 3 4 5 6 7; do cp "$W/dots0.svg" "$W/dots$i.svg"; done

# measure NAME COMMAND...: runs the command under the meter and prints its exit status, time and peak.
measure() {
  local name="$1" status seconds peak cpu
  shift
  mkdir -p "$W/out"
  "$METER" "$W/report" "$@" >"$W/lines" 2>"$W/errors" || true
  read -r status seconds peak cpu <"$W/report"
  printf '%-44s exit %s, %6.1f s, peak %5d MiB of a %5d MiB bound (%s%%), %s outputs, %s failed\n' "$name" "$status" \
    "$seconds" $((peak / 1024)) $((BOUND_KIB / 1024)) $((peak * 100 / BOUND_KIB)) \
    "$(find "$W/out" -type f ! -name '*.json' | wc -l)" "$(grep -c '"ok":false' "$W/lines" || true)"
  rm -rf "$W/out"
}

echo "SVG memory: $CORES cores, $(($(getconf _PHYS_PAGES) * $(getconf PAGESIZE) / 1048576)) MiB of memory," \
  "$(du -m "$W/dots0.svg" | cut -f1) MB a drawing, load $(cut -d' ' -f1-3 /proc/loadavg)"
measure "8 x 1,000,000 elements to PNG" "$KV" convert "$W"/dots?.svg --to PNG --out "$W/out"
measure "8 x 1,000,000 elements into an image set" "$KV" resize "$W"/dots?.svg --preset ios_image_set --out "$W/out"

# eight NAME: eight copies of $W/NAME as $W/many/<i>-NAME, their paths printed one a line.
eight() {
  local i
  mkdir -p "$W/many"
  for i in 1 2 3 4 5 6 7 8; do cp "$W/$1" "$W/many/$i-$1"; printf '%s\n' "$W/many/$i-$1"; done
}
# reasons: how many lines of the last run failed for each reason.
reasons() { grep '"ok":false' "$W/lines" | sed -e 's/.*"error":"\([^"]*\)".*/      \1/' | sort | uniq -c || true; }

# Two entities that expand to a million empty groups, in a kilobyte.
{
  printf '<?xml version="1.0"?>\n<!DOCTYPE svg [\n<!ENTITY a "'
  for _ in $(seq 10); do printf '<g/>'; done
  printf '">\n<!ENTITY b "'
  for _ in $(seq 100); do printf '&a;'; done
  printf '">\n]>\n<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">'
  for _ in $(seq 1000); do printf '&b;'; done
  printf '</svg>\n'
} >"$W/entities.svg"
mapfile -t FILES < <(eight entities.svg)
measure "8 x entities (a million elements) to PNG" "$KV" convert "${FILES[@]}" --to PNG --out "$W/out"
reasons
rm -rf "$W/many"

# One filter of forty floods blended together, drawn at 4000 x 4000.
{
  printf '<svg xmlns="http://www.w3.org/2000/svg" width="400" height="400">'
  printf '<filter id="f" x="0" y="0" width="1" height="1">'
  for i in $(seq 0 39); do
    printf '<feFlood flood-color="#%02x%02x80" flood-opacity="0.5" result="f%d"/>' $((i * 6)) $((255 - i * 6)) "$i"
  done
  printf '<feBlend in="f0" in2="f1" mode="multiply" result="b1"/>'
  for i in $(seq 2 39); do printf '<feBlend in="b%d" in2="f%d" mode="screen" result="b%d"/>' $((i - 1)) "$i" "$i"; done
  printf '</filter><rect width="400" height="400" filter="url(#f)"/></svg>\n'
} >"$W/floods.svg"
mapfile -t FILES < <(eight floods.svg)
measure "8 x forty floods blended, at 4000 x 4000" "$KV" resize "${FILES[@]}" --preset custom --size big:4000x4000 \
  --out "$W/out"
reasons
rm -rf "$W/many"

# 2 GiB of spaces after a small drawing, gzip-compressed (2 MB), named .svg and .svgz.
{
  printf '<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10" fill="red"/>'
  head -c 2147483648 /dev/zero | tr '\0' ' '
  printf '</svg>\n'
} | gzip -9 >"$W/spaces.svgz"
cp "$W/spaces.svgz" "$W/spaces.svg"
mapfile -t FILES < <(eight spaces.svg; eight spaces.svgz)
measure "8 x 2 GiB of gzipped spaces as .svg, 8 as .svgz" "$KV" convert "${FILES[@]}" --to PNG --out "$W/out"
reasons
rm -rf "$W/many"

# A flood outside its filter's region, offset, then tiled: librsvg panics drawing it. Among as many healthy ones.
cp "$(dirname "$0")/../tests/fixtures/flood-outside-filter.svg" "$W/panics.svg"
printf '<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64"><circle cx="32" cy="32" r="30"/></svg>\n' \
  >"$W/healthy.svg"
mapfile -t FILES < <(eight panics.svg; eight healthy.svg)
measure "8 drawings librsvg panics on, 8 healthy" "$KV" convert "${FILES[@]}" --to PNG --out "$W/out"
reasons
rm -rf "$W/many"

# A 16-bit CMYK TIFF of 4096 x 4096, 4 inks and 60 extra samples, in one strip of a few Deflate bytes.
python3 - "$W/samples.tiff" <<'WRITER'
import struct, sys, zlib
strip = zlib.compress(bytes(64))
entries = [(256, 4, 1, 4096), (257, 4, 1, 4096), (258, 3, 1, 16), (259, 3, 1, 8), (262, 3, 1, 5), (273, 4, 1, 0),
           (277, 3, 1, 64), (278, 4, 1, 4096), (279, 4, 1, len(strip)), (284, 3, 1, 1), (338, 3, 60, 0)]
kinds_at = 8 + 2 + 12 * len(entries) + 4
out = b"II*\0" + struct.pack("<IH", 8, len(entries))
for tag, kind, count, value in entries:
    value = {273: kinds_at + 120, 338: kinds_at}.get(tag, value)
    packed = struct.pack("<HH", value, 0) if kind == 3 and count == 1 else struct.pack("<I", value)
    out += struct.pack("<HHI", tag, kind, count) + packed
open(sys.argv[1], "wb").write(out + struct.pack("<I", 0) + bytes(120) + strip)
WRITER
mapfile -t FILES < <(eight samples.tiff)
measure "8 x 64-sample CMYK TIFF ($(stat -c %s "$W/samples.tiff") bytes) to PNG" "$KV" convert "${FILES[@]}" \
  --to PNG --out "$W/out"
reasons
rm -rf "$W/many"

cat >"$W/filters.svg" <<'EOF'
<svg xmlns="http://www.w3.org/2000/svg" width="1500" height="1500" viewBox="0 0 1500 1500">
  <defs>
    <filter id="rough" x="0" y="0" width="100%" height="100%">
      <feTurbulence type="fractalNoise" baseFrequency="0.012" numOctaves="8" seed="7" result="noise"/>
      <feDisplacementMap in="SourceGraphic" in2="noise" scale="120" xChannelSelector="R" yChannelSelector="G" result="moved"/>
      <feGaussianBlur in="moved" stdDeviation="18" result="soft"/>
      <feTurbulence type="turbulence" baseFrequency="0.03" numOctaves="6" seed="3" result="grain"/>
      <feDisplacementMap in="soft" in2="grain" scale="60" xChannelSelector="B" yChannelSelector="R" result="shaken"/>
      <feGaussianBlur in="shaken" stdDeviation="6"/>
    </filter>
  </defs>
  <g filter="url(#rough)">
    <rect width="1500" height="1500" fill="#1d3557"/>
    <circle cx="750" cy="750" r="520" fill="#e63946"/>
    <circle cx="520" cy="560" r="260" fill="#f1faee"/>
    <rect x="820" y="820" width="480" height="480" rx="60" fill="#a8dadc"/>
  </g>
</svg>
EOF
SIZES=()
for i in 1 2 3 4 5 6 7 8; do SIZES+=(--size "s$i:$((1500 - i))x1500"); done
for _ in $(seq "$CORES"); do
  (while :; do :; done) &
  LOOPS+=("$!")
done
measure "filters, 8 sizes of 1500 px, $CORES busy loops" "$KV" resize "$W/filters.svg" --preset custom "${SIZES[@]}" --out "$W/out"
