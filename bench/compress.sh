#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Compress benchmark on the bench harness (bench/lib.sh): `kvengine compress` against the same tools run as
# their users run them, with the same settings, one file per core on both sides (`xargs -P` onto the tool, or a
# plain sh per file where a pipe is needed): pngquant (our quality range, speed 3, stripped; the original kept
# when the result is not worth it, by pngquant's own --skip-if-larger), djpeg | cjpeg (progressive, optimised,
# 4:2:0), cwebp reading the WebP itself (method 4, one thread) and libvips' HEIC writer (libheif and x265, as
# ours). The JPEG, WebP and HEIC peers write their result without comparing sizes (ours keeps the original when
# the result is not smaller; every result here is smaller, as the bytes show).
#   bench/compress.sh [QUALITY] [ROUNDS] [PATTERN]   (default 80, 5)
# Sourced by bench/peers.sh for compress_rows.

# compress_rows QUALITY: batches of each kind, one mixed batch, one 12 MP photo and one 64 px photo.
compress_rows() {
  local q="$1" range png jpeg
  range="$(range "$q")"
  png="$(quantise_script "$range")"
  jpeg="djpeg \"\$1\" | cjpeg -progressive -optimize -quality $q -outfile \"\$0/\${1##*/}\""
  row "compress 40 PNG screenshots, all cores" "pngquant $range --speed 3 --strip, xargs + sh" \
    "\"\$KV\" compress \"\$C\"/png/*.png --quality $q --out \"\$O\"" "$(each_file "$png" '"$C"/png/*.png')" \
    needs=shots ours_out=shot00.png ref="$C/png/shot00.png"
  row "compress 40 JPEG photos, all cores" "djpeg | cjpeg -progressive -optimize, xargs + sh" \
    "\"\$KV\" compress \"\$C\"/jpeg/*.jpg --quality $q --out \"\$O\"" "$(each_file "$jpeg" '"$C"/jpeg/*.jpg')" \
    needs=photos ours_out=photo00.jpg ref="$C/jpeg/photo00.jpg"
  row "compress one 12 MP JPEG" "djpeg | cjpeg -progressive -optimize" \
    "\"\$KV\" compress \"\$C/photo12.jpg\" --quality $q --out \"\$O\"" \
    "djpeg \"\$C/photo12.jpg\" | cjpeg -progressive -optimize -quality $q -outfile \"\$P/photo12.jpg\"" \
    needs=photo12 ours_out=photo12.jpg ref="$C/photo12.jpg"
  row "compress one 64 px JPEG (start-up)" "djpeg | cjpeg -progressive -optimize" \
    "\"\$KV\" compress \"\$C/tiny.jpg\" --quality $q --out \"\$O\"" \
    "djpeg \"\$C/tiny.jpg\" | cjpeg -progressive -optimize -quality $q -outfile \"\$P/tiny.jpg\"" \
    needs=tiny ours_out=tiny.jpg ref="$C/tiny.jpg"
  row "compress 12 WebP photos, all cores" "cwebp -q $q (method 4), xargs onto cwebp" \
    "\"\$KV\" compress \"\$C\"/webp/*.webp --quality $q --out \"\$O\"" \
    "cd \"\$C/webp\" && printf '%s\\0' *.webp | xargs -0 -P \"\$CORES\" -I{} cwebp -quiet -q $q {} -o \"\$P/{}\"" \
    needs=photos ours_out=photo00.webp ref="$C/webp/photo00.webp"
  row "compress 8 HEIC photos, all cores" "vips heifsave Q$q (libheif, x265), xargs onto vips" \
    "\"\$KV\" compress \"\$C\"/heic/photo0[0-7].heic --quality $q --out \"\$O\"" \
    "cd \"\$C/heic\" && printf '%s\\0' photo0[0-7].heic | xargs -0 -P \"\$CORES\" -I{} vips copy {} \"\$P/{}[Q=$q]\"" \
    needs=photos ours_out=photo00.heic ref="$C/heic/photo00.heic"
  local mixed='"$C"/png/shot0?.png "$C"/jpeg/photo0?.jpg "$C"/webp/photo0[0-5].webp "$C"/heic/photo0[0-3].heic'
  local any="case \"\$1\" in
  *.png) $png ;;
  *.jpg) $jpeg ;;
  *.webp) cwebp -quiet -q $q \"\$1\" -o \"\$0/\${1##*/}\" ;;
  *.heic) vips copy \"\$1\" \"\$0/\${1##*/}[Q=$q]\" ;;
esac"
  row "compress 30 mixed files in one batch, all cores" "each file's tool as above, xargs + sh" \
    "\"\$KV\" compress $mixed --quality $q --out \"\$O\"" "$(each_file "$any" "$mixed")" \
    needs="shots photos" ours_out=photo03.heic ref="$C/heic/photo03.heic"
}

compress_main() {
  set -euo pipefail
  cd "$(dirname "$0")/.."
  local quality="${1:-80}" build="${BUILD_DIR:-build}"
  ROUNDS="${2:-5}"
  ONLY="${3:-}"
  . bench/lib.sh
  bench_prepare "$build"
  bench_begin "bench/compress.sh, quality $quality"
  compress_rows "$quality"
  bench_end
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then compress_main "$@"; fi
