#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Image I/O benchmark: one 12-megapixel photo encoded and decoded in each format by our image layer
# (`kv_image_io_bench`), then the same work by Debian's command-line coders on the same files: cjpeg/djpeg,
# cwebp/dwebp, heif-enc/heif-convert and tiffcp. Prints milliseconds per megapixel (best of the rounds). The
# programs include their own file reading and writing, so small differences are noise, not a verdict.
#
# Usage: bench/image_io.sh [BUILD_DIR] [ROUNDS]   (default: build, 3)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
rounds="${2:-3}"
bench="$build/bench/kv_image_io_bench"
[ -x "$bench" ] || { echo "no $bench: build the project first" >&2; exit 2; }
for tool in cjpeg djpeg cwebp dwebp heif-enc heif-convert tiffcp; do
  command -v "$tool" >/dev/null || { echo "$tool missing: run scripts/bootstrap.sh" >&2; exit 2; }
done
export QT_QPA_PLATFORM=offscreen

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

echo "== ours (ImageEncoder / ImageSource) =="
"$bench" "$work" "$rounds" | tee "$work/ours.jsonl"
megapixels="$(head -1 "$work/ours.jsonl" | sed 's/.*"megapixels":\([0-9.]*\).*/\1/')"

# Best wall time of the command over the rounds, in ms per megapixel.
per_mp() {
  local best=""
  for _ in $(seq "$rounds"); do
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    local ms=$(( (end - start) / 1000000 ))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  awk -v ms="$best" -v mp="$megapixels" 'BEGIN { printf "%.2f", ms / mp }'
}

echo
echo "== Debian tools (ms per megapixel) =="
printf '%-10s %-46s %s\n' format "command" ms/MP
row() { printf '%-10s %-46s %s\n' "$1" "$2" "$(per_mp "${@:3}")"; }
row jpeg "cjpeg -quality 85 -progressive -optimize" cjpeg -quality 85 -progressive -optimize -outfile "$work/t.jpg" "$work/photo.ppm"
row jpeg "djpeg (to PPM)" djpeg -outfile "$work/t.ppm" "$work/photo.jpeg"
row webp "cwebp -q 85" cwebp -quiet -q 85 "$work/photo.png" -o "$work/t.webp"
row webp "dwebp (to PPM)" dwebp -quiet "$work/photo.webp" -ppm -o "$work/t.ppm"
row heic "heif-enc -q 50" heif-enc -q 50 "$work/photo.png" -o "$work/t.heic"
row heic "heif-convert (to Y4M)" heif-convert "$work/photo.heic" "$work/t.y4m"
row tiff_lzw "tiffcp -c lzw:2 (raw TIFF in)" tiffcp -c lzw:2 "$work/photo-raw.tiff" "$work/t1.tiff"
row tiff_lzw "tiffcp -c none (LZW TIFF in)" tiffcp -c none "$work/photo.tiff" "$work/t2.tiff"
row tiff_jpeg "tiffcp -c jpeg:85 (raw TIFF in)" tiffcp -c jpeg:85 "$work/photo-raw.tiff" "$work/t3.tiff"
row tiff_jpeg "tiffcp -c none (JPEG TIFF in)" tiffcp -c none "$work/photo.jpeg.tiff" "$work/t4.tiff"
