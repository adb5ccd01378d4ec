#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Image I/O benchmark: one 12-megapixel photo encoded and decoded in each format by our image layer in memory
# (`kv_image_io_bench`, for following our own coders), then, as like for like, whole processes on both sides
# reading and writing the same files: `kvengine convert` against Debian's command-line coders with the same
# settings (vips for JPEG and TIFF, cwebp, heif-enc; djpeg and dwebp to BMP for decoding). Each pair of runs is
# taken in turn and repeated; prints the median milliseconds per megapixel, the ratio, the bytes of each output
# and its PSNR against the source.
#
# Usage: bench/image_io.sh [BUILD_DIR] [ROUNDS]   (default: build, 3)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
rounds="${2:-3}"
bench="$build/bench/kv_image_io_bench"
kvengine="$build/bench/kvengine"
. "$root/bench/lib.sh"
[ -x "$bench" ] || { echo "no $bench: build the project first" >&2; exit 2; }
for tool in djpeg cwebp dwebp heif-enc vips; do
  command -v "$tool" >/dev/null || { echo "$tool missing: run scripts/bootstrap.sh --bench" >&2; exit 2; }
done
export QT_QPA_PLATFORM=offscreen

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

echo "== ours (ImageEncoder / ImageSource) =="
"$bench" "$work" "$rounds" | tee "$work/ours.jsonl"
megapixels="$(head -1 "$work/ours.jsonl" | sed 's/.*"megapixels":\([0-9.]*\).*/\1/')"

echo
echo "== whole processes, same files and settings (median ms per megapixel) =="
printf '%-11s %-44s %8s %8s %6s %10s %10s %7s %7s\n' work peer ours peer ratio ours_bytes peer_bytes q_ours q_peer
mkdir -p "$work/o" "$work/p"
# row WORK PEER OURS_CMD PEER_CMD OURS_OUT PEER_OUT REFERENCE
row() {
  paired "$rounds" "rm -rf '$work/o'; mkdir -p '$work/o'" "$3" "rm -rf '$work/p'; mkdir -p '$work/p'" "$4"
  local ours="$(ls "$work"/o/* 2>/dev/null | head -1)"
  printf '%-11s %-44s %8.1f %8.1f %6s %10s %10s %7s %7s\n' "$1" "$2" \
    "$(awk -v s="$PAIRED_OURS_S" -v mp="$megapixels" 'BEGIN { print s * 1000 / mp }')" \
    "$(awk -v s="$PAIRED_PEER_S" -v mp="$megapixels" 'BEGIN { print s * 1000 / mp }')" \
    "$(ratio "$PAIRED_OURS_S" "$PAIRED_PEER_S")" "$(bytes "$work/o")" "$(bytes "$work/p")" \
    "$(psnr "$ours" "$5")" "$(psnr "$6" "$5")"
}
kv() { echo "'$kvengine' convert '$1' --to $2 --quality $3 --no-metadata --out '$work/o'"; }
png="$work/photo.png"
row "jpeg enc" "vips jpegsave Q85 optimised progressive" "$(kv "$png" JPEG 85)" \
  "vips jpegsave '$png' '$work/p/t.jpeg' --Q 85 --optimize-coding --interlace --strip" "$png" "$work/p/t.jpeg"
row "webp enc" "cwebp -q 85" "$(kv "$png" WebP 85)" "cwebp -quiet -q 85 '$png' -o '$work/p/t.webp'" "$png" "$work/p/t.webp"
row "heic enc" "heif-enc -q 50" "$(kv "$png" HEIC 50)" "heif-enc -q 50 '$png' -o '$work/p/t.heic'" "$png" "$work/p/t.heic"
row "tiff lzw" "vips tiffsave lzw, horizontal predictor" "$(kv "$png" TIFF 85)" \
  "vips tiffsave '$png' '$work/p/t.tiff' --compression lzw --predictor horizontal --strip" "$png" "$work/p/t.tiff"
row "jpeg dec" "djpeg -bmp" "$(kv "$work/photo.jpeg" BMP 85)" "djpeg -bmp -outfile '$work/p/t.bmp' '$work/photo.jpeg'" \
  "$work/photo.jpeg" "$work/p/t.bmp"
row "webp dec" "dwebp -bmp" "$(kv "$work/photo.webp" BMP 85)" "dwebp -quiet -bmp '$work/photo.webp' -o '$work/p/t.bmp'" \
  "$work/photo.webp" "$work/p/t.bmp"
echo "Decoding rows write BMP on both sides, so they time the decoder, reading and writing the file."
