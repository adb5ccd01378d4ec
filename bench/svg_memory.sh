#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SVG drawings under the decode budget, measured on the real thing:
#  - eight drawings of a million elements each (33 MB, some 1.8 GB each once librsvg has parsed them) converted to
#    PNG in one run, then resized into an image set in one run, every file at once on the job pool as the tools
#    run them: the peak of the whole process (kv_tree_peak) against the decode budget, a quarter of physical
#    memory, which admits a drawing only with room for what librsvg will hold of it;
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
