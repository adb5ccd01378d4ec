#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The engine beside the best Debian peer for every kind of work the tools do, in one table (bench/lib.sh): the
# median of paired, alternating rounds' time ratios, each side's summed process-tree memory, bytes and PSNR.
# Both sides do the same work with the same settings: batches run one file per core on each side (our job pool,
# xargs -P for the peers), with one thread per file (pngquant's OpenMP and libvips' workers held to one, as our
# jobs run); JPEG at 4:2:0, progressive and Huffman-optimised on both sides; PNG written with every filter.
#   bench/peers.sh [ROUNDS] [PATTERN]
# ROUNDS defaults to 3 (HUGE_ROUNDS, default 2, for the 16384 x 16384 rows); PATTERN, a grep -E pattern, picks
# rows by their work, e.g. "resize" or "HEIC". The corpus is made in a temporary folder and removed at the end
# (set BENCH_CORPUS to a folder outside the checkout to keep it for the next run).
set -euo pipefail
cd "$(dirname "$0")/.."
ROUNDS="${1:-3}"
ONLY="${2:-}"
HUGE_ROUNDS="${HUGE_ROUNDS:-2}"
build="${BUILD_DIR:-build}"

bash scripts/bootstrap.sh --bench
[ -x "$build/bench/kvengine" ] && [ -x "$build/bench/kv_tree_peak" ] || bash scripts/build.sh
. bench/lib.sh
bench_init "$build"
VTRACER="$(realpath "$build/Resources/Tools/vtracer")"
export VTRACER

echo "bench/peers.sh: $ROUNDS rounds ($HUGE_ROUNDS for 16384 px sources), $CORES cores, load $(load) at the start"
row_header

# ---- compress: our quality 80 --------------------------------------------------------------------------------
row "compress 40 PNG screenshots, all cores" "pngquant 70-90 --speed 3 --strip, xargs" \
  '"$KV" compress "$C"/png/*.png --quality 80 --out "$O"' 'each compress-png "$P" 70-90 "$C"/png/*.png' \
  needs=shots ours_out=shot00.png ref="$C/png/shot00.png"
row "compress 40 JPEG photos, all cores" "djpeg | cjpeg -progressive -optimize, xargs" \
  '"$KV" compress "$C"/jpeg/*.jpg --quality 80 --out "$O"' 'each compress-jpeg "$P" 80 "$C"/jpeg/*.jpg' \
  needs=photos ours_out=photo00.jpg ref="$C/jpeg/photo00.jpg"
row "compress one 12 MP JPEG" "djpeg | cjpeg -progressive -optimize" \
  '"$KV" compress "$C/photo12.jpg" --quality 80 --out "$O"' 'compress-jpeg "$C/photo12.jpg" "$P" 80' \
  needs=photo12 ours_out=photo12.jpg ref="$C/photo12.jpg"
row "compress one 64 px JPEG (start-up)" "djpeg | cjpeg -progressive -optimize" \
  '"$KV" compress "$C/tiny.jpg" --quality 80 --out "$O"' 'compress-jpeg "$C/tiny.jpg" "$P" 80' \
  needs=tiny ours_out=tiny.jpg ref="$C/tiny.jpg"
row "compress 12 WebP photos, all cores" "dwebp | cwebp -q 80 (method 4), xargs" \
  '"$KV" compress "$C"/webp/*.webp --quality 80 --out "$O"' 'each compress-webp "$P" 80 "$C"/webp/*.webp' \
  needs=photos ours_out=photo00.webp ref="$C/webp/photo00.webp"
row "compress 8 HEIC photos, all cores" "vips heifsave Q80 (libheif, x265), xargs" \
  '"$KV" compress "$C"/heic/photo0[0-7].heic --quality 80 --out "$O"' 'each compress-heic "$P" 80 "$C"/heic/photo0[0-7].heic' \
  needs=photos ours_out=photo00.heic ref="$C/heic/photo00.heic"

# ---- convert: our quality 90 unless named ---------------------------------------------------------------------
jpeg_peer="vips jpegsave Q90 4:2:0 progr. optimised"
row "convert 40 PNG screenshots -> JPEG, all cores" "$jpeg_peer, xargs" \
  '"$KV" convert "$C"/png/*.png --to JPEG --quality 90 --no-metadata --out "$O"' 'each to-jpeg "$P" 90 "$C"/png/*.png' \
  needs=shots ours_out=shot00.jpeg ref="$C/png/shot00.png"
row "convert 12 MP photo PNG -> JPEG" "$jpeg_peer" \
  '"$KV" convert "$C/photo12.png" --to JPEG --quality 90 --no-metadata --out "$O"' 'to-jpeg "$C/photo12.png" "$P" 90' \
  needs=photo12 ours_out=photo12.jpeg ref="$C/photo12.png"
row "convert 12 MP photo PNG -> TIFF (LZW)" "vips tiffsave lzw, horizontal predictor" \
  '"$KV" convert "$C/photo12.png" --to TIFF --no-metadata --out "$O"' \
  'vips tiffsave "$C/photo12.png" "$P/photo12.tiff" --compression lzw --predictor horizontal --strip' \
  needs=photo12 ours_out='photo12.tif*' ref="$C/photo12.png"
row "convert 12 MP photo PNG -> BMP" "vips copy (PNG load, BMP save)" \
  '"$KV" convert "$C/photo12.png" --to BMP --no-metadata --out "$O"' 'vips copy "$C/photo12.png" "$P/photo12.bmp"' \
  needs=photo12 ours_out=photo12.bmp ref="$C/photo12.png"
row "convert 12 MP photo PNG -> WebP" "cwebp -q 90 (method 4, one thread)" \
  '"$KV" convert "$C/photo12.png" --to WebP --quality 90 --no-metadata --out "$O"' \
  'cwebp -quiet -q 90 "$C/photo12.png" -o "$P/photo12.webp"' needs=photo12 ours_out=photo12.webp ref="$C/photo12.png"
row "convert 12 MP photo PNG -> HEIC" "heif-enc -q 90 (libheif, x265)" \
  '"$KV" convert "$C/photo12.png" --to HEIC --quality 90 --no-metadata --out "$O"' \
  'heif-enc -q 90 -o "$P/photo12.heic" "$C/photo12.png"' needs=photo12 ours_out=photo12.heic ref="$C/photo12.png"
row "convert 12 MP HEIC -> JPEG" "$jpeg_peer" \
  '"$KV" convert "$C/photo12.heic" --to JPEG --quality 90 --no-metadata --out "$O"' 'to-jpeg "$C/photo12.heic" "$P" 90' \
  needs=photo12 ours_out=photo12.jpeg ref="$C/photo12.heic"
row "convert 12 MP WebP -> PNG" "vips pngsave + pngquant 80-100 (or lossless)" \
  '"$KV" convert "$C/photo12.webp" --to PNG --quality 90 --no-metadata --out "$O"' 'to-png "$C/photo12.webp" "$P" 80-100' \
  needs=photo12 ours_out=photo12.png ref="$C/photo12.webp"
row "convert 12 MP JPEG -> PNG, quality 60" "vips pngsave + pngquant 50-80" \
  '"$KV" convert "$C/photo12.jpg" --to PNG --quality 60 --no-metadata --out "$O"' 'to-png "$C/photo12.jpg" "$P" 50-80' \
  needs=photo12 ours_out=photo12.png ref="$C/photo12.jpg"
row "convert 10 JPEGs -> PNG, quality 60, all cores" "vips pngsave + pngquant 50-80, xargs" \
  '"$KV" convert "$C"/jpeg/photo0?.jpg --to PNG --quality 60 --no-metadata --out "$O"' \
  'each to-png "$P" 50-80 "$C"/jpeg/photo0?.jpg' needs=photos ours_out=photo00.png ref="$C/jpeg/photo00.jpg"
row "convert 1024 px PNG -> ICO" "ImageMagick convert -resize 256x256 to ICO" \
  '"$KV" convert "$C/icon.png" --to ICO --quality 90 --no-metadata --out "$O"' \
  'convert-im6.q16 "$C/icon.png" -resize 256x256 "$P/icon.ico"' needs=photo12 ours_out=icon.ico ref=peer
row "convert two-colour PNG logo -> SVG (floor)" "vtracer alone, the same parameters" \
  '"$KV" convert "$C/mark.png" --to SVG --quality 90 --out "$O"' \
  '"$VTRACER" --input "$C/mark.png" --output "$P/mark.svg" --filter_speckle 2 --color_precision 8 --mode spline --hierarchical stacked --corner_threshold 70 --segment_length 3.5 --splice_threshold 50 --path_precision 6 --gradient_step 6' \
  needs=logo ours_out=mark.svg svg="$C/mark.png"
row "convert SVG logo -> PNG" "rsvg-convert 1024 px + pngquant 80-100" \
  '"$KV" convert "$C/logo.svg" --to PNG --quality 90 --out "$O"' \
  'rsvg-convert -w 1024 -h 1024 -o "$P/t.png" "$C/logo.svg" && quantise "$P/t.png" "$P/logo.png" 80-100 && rm "$P/t.png"' \
  needs=logo ours_out=logo.png ref=peer
row "convert 16384 px photo PNG -> JPEG" "$jpeg_peer" \
  '"$KV" convert "$C/huge.png" --to JPEG --quality 90 --no-metadata --out "$O"' 'to-jpeg "$C/huge.png" "$P" 90' \
  needs=huge rounds="$HUGE_ROUNDS" ours_out=huge.jpeg ref="$C/huge.png"

# ---- resize: the peer makes each size in a run of its own, as its command line does --------------------------
png_options="[compression=6,filter=all,strip]"
jpeg_options="[Q=90,optimize_coding,interlace,subsample_mode=on,strip]"
thumbs() { # SOURCE EXTENSION+OPTIONS WxH...: the peer's command for those sizes, into $P/<index>_<size>.<ext>
  local source="$1" ext="$2" s out="" i=0
  shift 2
  for s in "$@"; do
    out+="vipsthumbnail \"$source\" -s '$s!' -o \"\$P/${i}_$s.$ext\" && "
    i=$((i + 1))
  done
  echo "${out}true"
}
row "resize 24 MP JPEG -> responsive JPEGs" "vipsthumbnail Q90 4:2:0, a run per size" \
  '"$KV" resize "$C/photo24.jpg" --preset web_responsive --format JPEG --quality 90 --out "$O"' \
  "$(thumbs '$C/photo24.jpg' "jpeg$jpeg_options" 2000x1333 4000x2666 6000x4000)" \
  needs=photo24 ours_out='*1x.jpeg' peer_out='*_2000x1333.jpeg' ref=peer
row "resize 24 MP JPEG -> responsive PNGs" "vipsthumbnail, a run per size" \
  '"$KV" resize "$C/photo24.jpg" --preset web_responsive --format PNG --out "$O"' \
  "$(thumbs '$C/photo24.jpg' "png$png_options" 2000x1333 4000x2666 6000x4000)" \
  needs=photo24 ours_out='*1x.png' peer_out='*_2000x1333.png' ref=peer
icons=(40x40 60x60 58x58 87x87 80x80 120x120 120x120 180x180 1024x1024)
row "resize 1024 px PNG -> iOS icon set" "vipsthumbnail, a run per size" \
  '"$KV" resize "$C/icon.png" --preset ios_app_icon --out "$O"' "$(thumbs '$C/icon.png' "png$png_options" "${icons[@]}")" \
  needs=photo12 ours_out='AppIcon-20pt@2x.png' peer_out='*_40x40.png' ref=peer
row "resize SVG logo -> iOS icon set" "vipsthumbnail, a run per size" \
  '"$KV" resize "$C/logo.svg" --preset ios_app_icon --out "$O"' "$(thumbs '$C/logo.svg' "png$png_options" "${icons[@]}")" \
  needs=logo ours_out='AppIcon-20pt@2x.png' peer_out='*_40x40.png' ref=peer
row "resize 1024 px PNG -> macOS icon set" "vipsthumbnail, a run per size" \
  '"$KV" resize "$C/icon.png" --preset macos_app_icon --out "$O"' \
  "$(thumbs '$C/icon.png' "png$png_options" 16x16 32x32 32x32 64x64 128x128 256x256 256x256 512x512 512x512 1024x1024)" \
  needs=photo12 ours_out='icon_512x512.png' peer_out='*_512x512.png' ref=peer
row "resize 1024 px PNG -> Android app icons" "vipsthumbnail, a run per size" \
  '"$KV" resize "$C/icon.png" --preset android_app_icon --out "$O"' \
  "$(thumbs '$C/icon.png' "png$png_options" 48x48 72x72 96x96 144x144 192x192)" \
  needs=photo12 ours_out='ic_launcher.png' peer_out='*_72x72.png' ref=peer
row "resize screenshot PNG -> Android drawables" "vips pngsave once, copied to 5 folders" \
  '"$KV" resize "$C/shot0.png" --preset android_drawable --out "$O"' \
  'vips copy "$C/shot0.png" "$P/d.png'"$png_options"'" && for d in mdpi hdpi xhdpi xxhdpi xxxhdpi; do mkdir -p "$P/drawable-$d"; cp "$P/d.png" "$P/drawable-$d/shot0.png"; done && rm "$P/d.png"' \
  needs=shots ours_out=shot0.png ref="$C/shot0.png"
row "resize screenshot PNG -> iOS image set" "vipsthumbnail, a run per size" \
  '"$KV" resize "$C/shot0.png" --preset ios_image_set --out "$O"' \
  "$(thumbs '$C/shot0.png' "png$png_options" 480x300 960x600 1440x900)" \
  needs=shots ours_out='shot0@1x.png' peer_out='*_480x300.png' ref=peer
# image-set SCREENSHOT OUT -: its iOS image set, a run per size
helper image-set <<EOF
b="\${1##*/}"
b="\$2/\${b%.*}"
for s in 480x300 960x600 1440x900; do vipsthumbnail "\$1" -s "\$s!" -o "\$b-\$s.png$png_options"; done
EOF
row "resize 40 screenshots -> iOS image sets, all cores" "vipsthumbnail, a run per size, xargs" \
  '"$KV" resize "$C"/png/*.png --preset ios_image_set --out "$O"' 'each image-set "$P" - "$C"/png/*.png' \
  needs=shots ours_out='shot00@1x.png' peer_out=shot00-480x300.png ref=peer
row "resize 16384 px photo PNG -> one 1024 px PNG" "vipsthumbnail" \
  '"$KV" resize "$C/huge.png" --preset custom --size one:1024x1024 --out "$O"' \
  "$(thumbs '$C/huge.png' "png$png_options" 1024x1024)" \
  needs=huge rounds="$HUGE_ROUNDS" ours_out='huge_one.png' peer_out='*_1024x1024.png' ref=peer

# ---- rename: 1000 dated JPEGs, linked back into place before every run ----------------------------------------
# renumber FOLDER: its JPEGs renamed IMG_001.jpg... in name order by one process (a rename(2) for each)
helper renumber <<'EOF'
perl -e 'my $i = 1; for (sort glob("$ARGV[0]/*.jpg")) { rename($_, sprintf("%s/IMG_%03d.jpg", $ARGV[0], $i++)) or die "$_: $!\n" }' "$1"
EOF
row "rename 1000 files by sequence (floor)" "one perl process renaming in a loop" \
  '"$KV" rename "$O"/*.jpg --pattern sequence --prefix IMG_' \
  'renumber "$P"' \
  needs=dated setup_ours='cp -l "$C"/dated/*.jpg "$O"' setup_peer='cp -l "$C"/dated/*.jpg "$P"'
row "rename 1000 JPEGs by capture date" "exiftool '-FileName<DateTimeOriginal'" \
  '"$KV" rename "$O"/*.jpg --template "IMG_{creation_date}_{index}"' \
  'exiftool -q -d "IMG_%Y-%m-%d_%H%M%S%%-c.%%e" "-FileName<DateTimeOriginal" "$P"' \
  needs=dated setup_ours='cp -l "$C"/dated/*.jpg "$O"' setup_peer='cp -l "$C"/dated/*.jpg "$P"'

# ---- dummy files: against the plainest writer of as many bytes, flushed to disk as ours are -------------------
size=$((256 * 1024 * 1024))
for format in TXT DOCX PDF; do
  row "dummy $format of 256 MiB (floor)" "head -c from /dev/zero, sync" \
    "\"\$KV\" dummy --format $format --size $size --out \"\$O\"" \
    "head -c $size /dev/zero >\"\$P/dummy_1.${format,,}\" && sync \"\$P/dummy_1.${format,,}\""
done
for format in CSV JSON; do
  [ -z "$ONLY" ] || echo "dummy $format" | grep -qE -- "$ONLY" || continue
  mkdir -p "$W/rows" && "$KV" dummy --format "$format" --rows 1000000 --out "$W/rows" >/dev/null 2>&1
  rows_bytes="$(bytes "$W/rows")"; rm -rf "$W/rows"
  row "dummy $format of 1,000,000 rows (floor)" "head -c as many bytes, sync" \
    "\"\$KV\" dummy --format $format --rows 1000000 --out \"\$O\"" \
    "head -c $rows_bytes /dev/zero >\"\$P/dummy_1.${format,,}\" && sync \"\$P/dummy_1.${format,,}\""
done
row "dummy PNG placeholder 4000 x 3000" "ImageMagick convert xc: + the size as text" \
  '"$KV" dummy --format PNG --width 4000 --height 3000 --background "#3366cc" --out "$O"' \
  'convert-im6.q16 -size 4000x3000 xc:"#3366cc" -gravity center -fill white -pointsize 200 -annotate 0 "4000 × 3000" "$P/dummy_1.png"'

row_footer
echo "Load at the end: $(load) (load averages over 1, 5 and 15 minutes; $CORES cores)."
