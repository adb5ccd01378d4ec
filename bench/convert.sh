#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Convert benchmark on the bench harness (bench/lib.sh): ten rasters (photo JPEGs, PNG screenshots, WebP) into
# every target format with `kvengine convert`, against libvips and ImageMagick doing the same with the same
# settings, one file per core on every side (the peers through `xargs -P` and a plain sh per file, which names
# the output, nothing else): PNG quantised by pngquant with our range (lossless when out of range; those rows
# come twice, at each side's own PNG coding, then with ours coding as the peer does); JPEG progressive,
# Huffman-optimised, 4:2:0; WebP method 4; HEIC through libheif and x265; TIFF LZW with the horizontal
# predictor; 24-bit BMP; ICO at most 256 px. Then SVG: drawings drawn as PNG (rsvg-convert), screenshots and
# logos traced (vtracer alone with our parameters, as a floor) and two-colour logos against potrace.
#   bench/convert.sh [QUALITY] [ROUNDS] [PATTERN]   (default 90, 3; TARGETS="PNG SVG" picks target formats)
set -euo pipefail
cd "$(dirname "$0")/.."
quality="${1:-90}"
ROUNDS="${2:-3}"
ONLY="${3:-}"
build="${BUILD_DIR:-build}"

. bench/lib.sh
bench_prepare "$build"
VTRACER="$(realpath "$build/Resources/Tools/vtracer")"
export VTRACER

# Drawings for the SVG sources.
if [ ! -f "$C/drawing2.svg" ]; then
  for i in 0 1 2; do
    cat >"$C/drawing$i.svg" <<SVG
<svg xmlns="http://www.w3.org/2000/svg" width="$((400 + i * 200))" height="$((400 + i * 200))" viewBox="0 0 400 400">
<rect width="400" height="400" fill="#fefcbf"/><circle cx="140" cy="150" r="$((60 + i * 20))" fill="#2f855a"/>
<path d="M250 60 L360 240 L200 240 Z" fill="#c53030" stroke="#1a202c" stroke-width="6"/></svg>
SVG
  done
fi

# vips_script|magick_script EXTENSION QUALITY: the sh script that converts one file ($1) into the target format
# in the peer's folder ($0), as the tool's users write it.
vips_script() {
  local out="b=\${1##*/}; o=\"\$0/\${b%.*}.$1\";"
  case "$1" in
    png) to_png_script "$(range "$2")" ;;
    jpeg) to_jpeg_script "$2" ;;
    heic) echo "$out vips copy \"\$1\" \"\$o[Q=$2,strip]\"" ;;
    webp) echo "$out vips copy \"\$1\" \"\$o[Q=$2,effort=4,strip]\"" ;;
    tiff) echo "$out vips tiffsave \"\$1\" \"\$o\" --compression lzw --predictor horizontal --strip" ;;
    bmp) echo "$out vips copy \"\$1\" \"\$o\"" ;;
  esac
}
magick_script() {
  local out="b=\${1##*/}; o=\"\$0/\${b%.*}.$1\";" im="convert-im6.q16 \"\$1[0]\" -strip"
  case "$1" in
    png) echo "$out $im \"\$o.t.png\" || exit 1
pngquant --quality=$(range "$2") --speed=3 --strip --output \"\$o\" -- \"\$o.t.png\" || { [ \$? = 99 ] && mv \"\$o.t.png\" \"\$o\"; } || exit 1
rm -f \"\$o.t.png\"" ;;
    jpeg) echo "$out $im -quality $2 -sampling-factor 4:2:0 -interlace Plane -define jpeg:optimize-coding=true \"\$o\"" ;;
    heic) echo "$out $im -quality $2 \"\$o\"" ;;
    webp) echo "$out $im -quality $2 -define webp:method=4 \"\$o\"" ;;
    tiff) echo "$out $im -compress LZW -define tiff:predictor=2 \"\$o\"" ;;
    bmp) echo "$out $im \"BMP3:\$o\"" ;;
    ico) echo "$out $im -resize '256x256>' \"\$o\"" ;; # an icon holds at most 256 x 256, as ours
  esac
}

need photos shots logo
rasters='"$C"/photo[0-3].jpg "$C"/shot[0-3].png "$C"/webp/photo0[01].webp'
bench_begin "bench/convert.sh, quality $quality"
for target in ${TARGETS:-PNG JPEG HEIC WebP TIFF BMP ICO SVG}; do
  ext="$(echo "$target" | tr 'A-Z' 'a-z')"
  ours="\"\$KV\" convert $rasters --to $target --quality $quality --no-metadata --out \"\$O\""
  [ "$ext" = tiff ] && out='photo0.tif*' || out="photo0.$ext"
  if [ "$target" = SVG ]; then
    # vtracer with the parameters ours passes at quality $quality
    trace="b=\${1##*/}; \"\$VTRACER\" --input \"\$1\" --output \"\$0/\${b%.*}.svg\" --filter_speckle 2 --color_precision 8 \
--mode spline --hierarchical stacked --corner_threshold 70 --segment_length 3.5 --splice_threshold 50 --path_precision 6 \
--gradient_step 6"
    row "convert 4 screenshots and a logo -> SVG (floor)" "vtracer alone, our parameters, xargs + sh" \
      "\"\$KV\" convert \"\$C\"/shot[0-3].png \"\$C/mark.png\" --to SVG --quality $quality --out \"\$O\"" \
      "$(each_file "$trace" '"$C"/shot[0-3].png "$C/mark.png"')" ours_out=shot0.svg svg="$C/shot0.png"
    continue
  fi
  # PNG: the working PNG is quantised; a lossless one that is kept is coded as each side codes PNG.
  vips_png=() magick_png=() vips_peer="libvips" magick_peer="ImageMagick 6"
  if [ "$ext" = png ]; then
    vips_png=(png=6:none) magick_png=(png=7:all)
    vips_peer+=" (PNG zlib 6, no filter)" magick_peer+=" (PNG zlib 7, adaptive)"
  fi
  if [ "$target" != ICO ]; then
    row "convert 10 rasters -> $target, all cores" "$vips_peer, xargs + sh" "$ours" \
      "$(each_file "$(vips_script "$ext" "$quality")" "$rasters")" ours_out="$out" ref="$C/photo0.jpg" "${vips_png[@]}"
  fi
  row "convert 10 rasters -> $target, all cores" "$magick_peer, xargs + sh" "$ours" \
    "$(each_file "$(magick_script "$ext" "$quality")" "$rasters")" ours_out="$out" ref="$C/photo0.jpg" "${magick_png[@]}"
done

# An SVG drawn within 1024 x 1024 and quantised, as ours.
draw="b=\${1##*/}; b=\$0/\${b%.*}; rsvg-convert -a -w 1024 -h 1024 -o \"\$b.t.png\" \"\$1\" || exit 1
pngquant --quality=$(range "$quality") --speed=3 --strip --output \"\$b.png\" -- \"\$b.t.png\" || { [ \$? = 99 ] && mv \"\$b.t.png\" \"\$b.png\"; } || exit 1
rm -f \"\$b.t.png\""
row "convert 3 SVG drawings -> PNG, all cores" "rsvg-convert 1024 px + pngquant, xargs + sh" \
  "\"\$KV\" convert \"\$C\"/drawing?.svg --to PNG --quality $quality --out \"\$O\"" \
  "$(each_file "$draw" '"$C"/drawing?.svg')" ours_out=drawing0.png ref=peer
row "trace a two-colour logo -> SVG" "ImageMagick threshold | potrace" \
  "\"\$KV\" convert \"\$C/mark.png\" --to SVG --quality $quality --out \"\$O\"" \
  'convert-im6.q16 "$C/mark.png" -threshold 50% pbm:- | potrace -s -o "$P/mark.svg"' \
  ours_out=mark.svg svg="$C/mark.png"
bench_end
