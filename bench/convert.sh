#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Convert benchmark on the bench harness (bench/lib.sh): ten rasters (photo JPEGs, PNG screenshots, WebP) into
# every target format with `kvengine convert`, against libvips and ImageMagick doing the same with the same
# settings, one file per core on every side: PNG quantised by pngquant with our range (lossless when out of
# range); JPEG progressive, Huffman-optimised, 4:2:0; WebP method 4; HEIC through libheif and x265; TIFF LZW
# with the horizontal predictor; 24-bit BMP; ICO at most 256 px. Then SVG: drawings drawn as PNG (rsvg-convert),
# screenshots and logos traced (vtracer alone with our parameters, as a floor) and two-colour logos against
# potrace.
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

# convert-vips|convert-magick IN OUT EXTENSION:QUALITY: one file into the target format.
helper convert-vips <<'EOF'
ext="${3%:*}" q="${3#*:}" b="${1##*/}"
out="$2/${b%.*}.$ext"
case "$ext" in
  png) to-png "$1" "$2" "$(range "$q")" ;;
  jpeg) to-jpeg "$1" "$2" "$q" ;;
  heic) vips copy "$1" "$out[Q=$q,strip]" ;;
  webp) vips copy "$1" "$out[Q=$q,effort=4,strip]" ;;
  tiff) vips tiffsave "$1" "$out" --compression lzw --predictor horizontal --strip ;;
  bmp) vips copy "$1" "$out" ;;
esac
EOF
helper convert-magick <<'EOF'
ext="${3%:*}" q="${3#*:}" b="${1##*/}"
out="$2/${b%.*}.$ext"
case "$ext" in
  png) convert-im6.q16 "$1[0]" -strip "$out.t.png"; quantise "$out.t.png" "$out" "$(range "$q")"; rm -f "$out.t.png" ;;
  jpeg) convert-im6.q16 "$1[0]" -strip -quality "$q" -sampling-factor 4:2:0 -interlace Plane \
          -define jpeg:optimize-coding=true "$out" ;;
  heic) convert-im6.q16 "$1[0]" -strip -quality "$q" "$out" ;;
  webp) convert-im6.q16 "$1[0]" -strip -quality "$q" -define webp:method=4 "$out" ;;
  tiff) convert-im6.q16 "$1[0]" -strip -compress LZW -define tiff:predictor=2 "$out" ;;
  bmp) convert-im6.q16 "$1[0]" -strip "BMP3:$out" ;;
  ico) convert-im6.q16 "$1[0]" -strip -resize '256x256>' "$out" ;; # an icon holds at most 256 x 256, as ours
esac
EOF

need photos shots logo
rasters='"$C"/photo[0-3].jpg "$C"/shot[0-3].png "$C"/webp/photo0[01].webp'
bench_begin "bench/convert.sh, quality $quality"
for target in ${TARGETS:-PNG JPEG HEIC WebP TIFF BMP ICO SVG}; do
  ext="$(echo "$target" | tr 'A-Z' 'a-z')"
  ours="\"\$KV\" convert $rasters --to $target --quality $quality --no-metadata --out \"\$O\""
  [ "$ext" = tiff ] && out='photo0.tif*' || out="photo0.$ext"
  if [ "$target" = SVG ]; then
    helper trace <<EOF # IN OUT -: vtracer with the parameters ours passes at quality $quality
b="\${1##*/}"
"\$VTRACER" --input "\$1" --output "\$2/\${b%.*}.svg" --filter_speckle 2 --color_precision 8 --mode spline \\
  --hierarchical stacked --corner_threshold 70 --segment_length 3.5 --splice_threshold 50 --path_precision 6 --gradient_step 6
EOF
    row "convert 4 screenshots and a logo -> SVG (floor)" "vtracer alone, our parameters, xargs" \
      "\"\$KV\" convert \"\$C\"/shot[0-3].png \"\$C/mark.png\" --to SVG --quality $quality --out \"\$O\"" \
      'each trace "$P" - "$C"/shot[0-3].png "$C/mark.png"' ours_out=shot0.svg svg="$C/shot0.png"
    continue
  fi
  if [ "$target" != ICO ]; then
    row "convert 10 rasters -> $target, all cores" "libvips, xargs" "$ours" "each convert-vips \"\$P\" $ext:$quality $rasters" \
      ours_out="$out" ref="$C/photo0.jpg"
  fi
  row "convert 10 rasters -> $target, all cores" "ImageMagick 6, xargs" "$ours" \
    "each convert-magick \"\$P\" $ext:$quality $rasters" ours_out="$out" ref="$C/photo0.jpg"
done

helper draw-svg <<'EOF' # IN OUT RANGE: an SVG drawn within 1024 x 1024 and quantised, as ours
b="${1##*/}"
b="$2/${b%.*}"
rsvg-convert -a -w 1024 -h 1024 -o "$b.t.png" "$1"
quantise "$b.t.png" "$b.png" "$3"
rm -f "$b.t.png"
EOF
row "convert 3 SVG drawings -> PNG, all cores" "rsvg-convert 1024 px + pngquant, xargs" \
  "\"\$KV\" convert \"\$C\"/drawing?.svg --to PNG --quality $quality --out \"\$O\"" \
  "each draw-svg \"\$P\" $(range "$quality") \"\$C\"/drawing?.svg" ours_out=drawing0.png ref=peer
helper potrace-logo <<'EOF' # IN OUT -: a two-colour logo traced by potrace
b="${1##*/}"
convert-im6.q16 "$1" -threshold 50% pbm:- | potrace -s -o "$2/${b%.*}.svg"
EOF
row "trace a two-colour logo -> SVG" "ImageMagick threshold | potrace" \
  "\"\$KV\" convert \"\$C/mark.png\" --to SVG --quality $quality --out \"\$O\"" 'potrace-logo "$C/mark.png" "$P" -' \
  ours_out=mark.svg svg="$C/mark.png"
bench_end
