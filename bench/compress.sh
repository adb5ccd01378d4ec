#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Compress benchmark on the bench harness (bench/lib.sh): `kvengine compress` against the same tools run
# directly with the same settings, one file per core on both sides: pngquant (our quality range, speed 3,
# stripped), djpeg | cjpeg (progressive, optimised, 4:2:0), dwebp | cwebp (method 4, one thread) and libvips'
# HEIC writer (libheif and x265, as ours). Both sides keep the original when their result is not smaller.
#   bench/compress.sh [QUALITY] [ROUNDS] [PATTERN]   (default 80, 5)
# Sourced by bench/peers.sh for compress_rows.

# compress_rows QUALITY: batches of each kind, one mixed batch, one 12 MP photo and one 64 px photo.
compress_rows() {
  local q="$1" range
  range="$(range "$q")"
  helper compress-any <<'EOF' # IN OUT QUALITY: the right tool for the file
case "${1,,}" in
  *.png) compress-png "$1" "$2" "$(range "$3")" ;;
  *.jpg | *.jpeg) compress-jpeg "$1" "$2" "$3" ;;
  *.webp) compress-webp "$1" "$2" "$3" ;;
  *.heic | *.heif) compress-heic "$1" "$2" "$3" ;;
  *) echo "no peer for $1" >&2; exit 2 ;;
esac
EOF
  row "compress 40 PNG screenshots, all cores" "pngquant $range --speed 3 --strip, xargs" \
    "\"\$KV\" compress \"\$C\"/png/*.png --quality $q --out \"\$O\"" "each compress-png \"\$P\" $range \"\$C\"/png/*.png" \
    needs=shots ours_out=shot00.png ref="$C/png/shot00.png"
  row "compress 40 JPEG photos, all cores" "djpeg | cjpeg -progressive -optimize, xargs" \
    "\"\$KV\" compress \"\$C\"/jpeg/*.jpg --quality $q --out \"\$O\"" "each compress-jpeg \"\$P\" $q \"\$C\"/jpeg/*.jpg" \
    needs=photos ours_out=photo00.jpg ref="$C/jpeg/photo00.jpg"
  row "compress one 12 MP JPEG" "djpeg | cjpeg -progressive -optimize" \
    "\"\$KV\" compress \"\$C/photo12.jpg\" --quality $q --out \"\$O\"" "compress-jpeg \"\$C/photo12.jpg\" \"\$P\" $q" \
    needs=photo12 ours_out=photo12.jpg ref="$C/photo12.jpg"
  # Start-up: the peer's pipeline run directly, as ours is, never through a helper script (a shell of its own).
  row "compress one 64 px JPEG (start-up)" "djpeg | cjpeg -progressive -optimize, direct" \
    "\"\$KV\" compress \"\$C/tiny.jpg\" --quality $q --out \"\$O\"" \
    "djpeg \"\$C/tiny.jpg\" | cjpeg -progressive -optimize -quality $q -outfile \"\$P/tiny.jpg\"" \
    needs=tiny ours_out=tiny.jpg ref="$C/tiny.jpg"
  row "compress 12 WebP photos, all cores" "dwebp | cwebp -q $q (method 4), xargs" \
    "\"\$KV\" compress \"\$C\"/webp/*.webp --quality $q --out \"\$O\"" "each compress-webp \"\$P\" $q \"\$C\"/webp/*.webp" \
    needs=photos ours_out=photo00.webp ref="$C/webp/photo00.webp"
  row "compress 8 HEIC photos, all cores" "vips heifsave Q$q (libheif, x265), xargs" \
    "\"\$KV\" compress \"\$C\"/heic/photo0[0-7].heic --quality $q --out \"\$O\"" \
    "each compress-heic \"\$P\" $q \"\$C\"/heic/photo0[0-7].heic" \
    needs=photos ours_out=photo00.heic ref="$C/heic/photo00.heic"
  local mixed='"$C"/png/shot0?.png "$C"/jpeg/photo0?.jpg "$C"/webp/photo0[0-5].webp "$C"/heic/photo0[0-3].heic'
  row "compress 30 mixed files in one batch, all cores" "each file's tool as above, xargs" \
    "\"\$KV\" compress $mixed --quality $q --out \"\$O\"" "each compress-any \"\$P\" $q $mixed" \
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
