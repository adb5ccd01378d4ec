#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Image I/O benchmark: one 12-megapixel photo encoded and decoded in each format by our image layer in memory
# (`kv_image_io_bench`, for following our own coders), then, on the bench harness (bench/lib.sh), whole
# processes on both sides reading and writing the same files with the same settings: `kvengine convert` against
# libvips (JPEG progressive, optimised, 4:2:0; TIFF LZW with the horizontal predictor), cwebp (method 4, one
# thread), heif-enc (libheif and x265, as ours), and djpeg and dwebp writing BMP, as ours does, for decoding.
# `kv_gif_blocks_bench` times GIFs of many large blocks left, cleared or restored after each: the times should
# not depend on the disposal.
#   bench/image_io.sh [ROUNDS] [PATTERN]   (default 3)
set -euo pipefail
cd "$(dirname "$0")/.."
ROUNDS="${1:-3}"
ONLY="${2:-}"
build="${BUILD_DIR:-build}"
for program in kv_image_io_bench kv_gif_blocks_bench; do
  [ -x "$build/bench/$program" ] || { echo "no $build/bench/$program: build the project first" >&2; exit 2; }
done
. bench/lib.sh
bench_init "$build"

echo "== ours in memory (ImageEncoder / ImageSource) =="
"$build/bench/kv_image_io_bench" "$C" "$ROUNDS"

echo
echo "== ours, GIFs of many large blocks by their disposal (kv_gif_blocks_bench) =="
"$build/bench/kv_gif_blocks_bench" "$ROUNDS"

echo
bench_begin "== whole processes, the same files and settings: bench/image_io.sh"
kv() { echo "\"\$KV\" convert \"\$C/$1\" --to $2 --quality $3 --no-metadata --out \"\$O\""; }
row "encode 12 MP PNG -> JPEG q85" "vips jpegsave Q85 4:2:0 progr. optimised" "$(kv photo.png JPEG 85)" \
  "vips copy \"\$C/photo.png\" \"\$P/photo.jpeg$(vips_jpeg 85)\"" ours_out='*.jp*g' ref="$C/photo.png"
row "encode 12 MP PNG -> WebP q85" "cwebp -q 85 (method 4, one thread)" "$(kv photo.png WebP 85)" \
  'cwebp -quiet -q 85 "$C/photo.png" -o "$P/photo.webp"' ours_out='*.webp' ref="$C/photo.png"
row "encode 12 MP PNG -> HEIC q50" "heif-enc -q 50" "$(kv photo.png HEIC 50)" \
  'heif-enc -q 50 "$C/photo.png" -o "$P/photo.heic"' ours_out='*.heic' ref="$C/photo.png"
row "encode 12 MP PNG -> TIFF (LZW)" "vips tiffsave lzw, horizontal predictor" "$(kv photo.png TIFF 85)" \
  'vips tiffsave "$C/photo.png" "$P/photo.tiff" --compression lzw --predictor horizontal --strip' \
  ours_out='*.tif*' ref="$C/photo.png"
row "decode 12 MP JPEG -> BMP" "djpeg -bmp" "$(kv photo.jpeg BMP 85)" \
  'djpeg -bmp -outfile "$P/photo.bmp" "$C/photo.jpeg"' ours_out='*.bmp' ref="$C/photo.jpeg"
row "decode 12 MP WebP -> BMP" "dwebp -bmp" "$(kv photo.webp BMP 85)" \
  'dwebp -quiet -bmp "$C/photo.webp" -o "$P/photo.bmp"' ours_out='*.bmp' ref="$C/photo.webp"
row "decode 12 MP PNG -> BMP" "vips copy (PNG load, BMP save)" "$(kv photo.png BMP 85)" \
  'vips copy "$C/photo.png" "$P/photo.bmp"' ours_out='*.bmp' ref="$C/photo.png"
bench_end
echo "Decoding rows write BMP on both sides, so they time the decoder, reading and writing the file."
