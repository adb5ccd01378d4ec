#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The engine beside the best Debian peer for every kind of work the tools do, in one table (bench/lib.sh): the
# median of paired, alternating rounds' time ratios, each side's summed process-tree memory, bytes and PSNR.
# Both sides do the same work with the same settings: batches run one file per core on each side (our job pool,
# xargs -P for the peers), with one thread per file (pngquant's OpenMP and libvips' workers held to one, as our
# jobs run); JPEG at 4:2:0, progressive and Huffman-optimised on both sides. PNG is written at each side's own
# default settings, its bytes beside its time. Start-up is timed on the peer's command run directly.
#   bench/peers.sh [ROUNDS] [PATTERN]
# ROUNDS defaults to 5, as does HUGE_ROUNDS for the 16384 x 16384 rows (with ROW_BUDGET set, a row whose first
# two rounds took over that many seconds stops there); PATTERN, a grep -E pattern, picks rows by their work, e.g.
# "resize" or "HEIC". The corpus is made in a temporary folder and removed at the end
# (set BENCH_CORPUS to a folder outside the checkout to keep it for the next run).
set -euo pipefail
cd "$(dirname "$0")/.."
ROUNDS="${1:-5}"
ONLY="${2:-}"
HUGE_ROUNDS="${HUGE_ROUNDS:-5}"
build="${BUILD_DIR:-build}"

. bench/lib.sh
. bench/compress.sh
. bench/resize.sh
bench_prepare "$build"
VTRACER="$(realpath "$build/Resources/Tools/vtracer")"
export VTRACER

bench_begin "bench/peers.sh ($HUGE_ROUNDS rounds for 16384 px sources)"

# ---- compress (bench/compress.sh): quality 80 ----------------------------------------------------------------
compress_rows 80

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
row "convert 12 MP JPEG -> WebP" "cwebp -q 90 (method 4, one thread)" \
  '"$KV" convert "$C/photo12.jpg" --to WebP --quality 90 --no-metadata --out "$O"' \
  'cwebp -quiet -q 90 "$C/photo12.jpg" -o "$P/photo12.webp"' needs=photo12 ours_out=photo12.webp ref="$C/photo12.jpg"
row "convert 12 MP JPEG -> HEIC" "heif-enc -q 90 (libheif, x265)" \
  '"$KV" convert "$C/photo12.jpg" --to HEIC --quality 90 --no-metadata --out "$O"' \
  'heif-enc -q 90 -o "$P/photo12.heic" "$C/photo12.jpg"' needs=photo12 ours_out=photo12.heic ref="$C/photo12.jpg"
row "convert 2 MP photo PNG -> HEIC" "heif-enc -q 90 (libheif, x265)" \
  '"$KV" convert "$C/photo0.png" --to HEIC --quality 90 --no-metadata --out "$O"' \
  'heif-enc -q 90 -o "$P/photo0.heic" "$C/photo0.png"' needs=photos ours_out=photo0.heic ref="$C/photo0.png"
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

# ---- resize (bench/resize.sh): the peer makes each size in a run of its own, as its command line does ---------
preset_row '$C/photo24.jpg' 6000 4000 web_responsive JPEG
preset_row '$C/photo24.jpg' 6000 4000 web_responsive
preset_row '$C/icon.png' 1024 1024 ios_app_icon
preset_row '$C/logo.svg' 1024 1024 ios_app_icon
preset_row '$C/icon.png' 1024 1024 macos_app_icon
preset_row '$C/icon.png' 1024 1024 android_app_icon
preset_row '$C/shot0.png' 1440 900 android_drawable
preset_row '$C/shot0.png' 1440 900 ios_image_set
# image-set SCREENSHOT OUT -: its iOS image set, a run per size
helper image-set <<EOF
b="\${1##*/}"
b="\$2/\${b%.*}"
for s in 480x300 960x600 1440x900; do vipsthumbnail "\$1" -s "\$s!" -o "\$b-\$s.png$PNG_OPTIONS"; done
EOF
row "resize 16 screenshots -> iOS image sets, all cores" "vipsthumbnail, a run per size, xargs" \
  '"$KV" resize "$C"/png/shot0?.png "$C"/png/shot1[0-5].png --preset ios_image_set --out "$O"' \
  'each image-set "$P" - "$C"/png/shot0?.png "$C"/png/shot1[0-5].png' \
  needs=shots ours_out='shot00@1x.png' peer_out=shot00-480x300.png ref=peer
row "resize 16384 px photo PNG -> one 1024 px PNG" "vipsthumbnail" \
  '"$KV" resize "$C/huge.png" --preset custom --size one:1024x1024 --out "$O"' \
  "$(peer_sizes vips '$C/huge.png' png 1024x1024)" needs=huge rounds="$HUGE_ROUNDS" ours_out=@json peer_out='0_*' ref=peer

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
  row "dummy $format of 256 MiB (floor)" "dd bs=1M from /dev/zero, sync" \
    "\"\$KV\" dummy --format $format --size $size --out \"\$O\"" \
    "dd if=/dev/zero of=\"\$P/dummy_1.${format,,}\" bs=1M count=$size iflag=count_bytes status=none && sync \"\$P/dummy_1.${format,,}\""
done
for format in CSV JSON; do
  [ -z "$ONLY" ] || echo "dummy $format" | grep -qE -- "$ONLY" || continue
  mkdir -p "$W/rows" && "$KV" dummy --format "$format" --rows 1000000 --out "$W/rows" >/dev/null 2>&1
  rows_bytes="$(bytes "$W/rows")"; rm -rf "$W/rows"
  row "dummy $format of 1,000,000 rows (floor)" "dd bs=1M as many bytes, sync" \
    "\"\$KV\" dummy --format $format --rows 1000000 --out \"\$O\"" \
    "dd if=/dev/zero of=\"\$P/dummy_1.${format,,}\" bs=1M count=$rows_bytes iflag=count_bytes status=none && sync \"\$P/dummy_1.${format,,}\""
done
row "dummy PNG placeholder 4000 x 3000" "ImageMagick convert xc: + the size as text" \
  '"$KV" dummy --format PNG --width 4000 --height 3000 --background "#3366cc" --out "$O"' \
  'convert-im6.q16 -size 4000x3000 xc:"#3366cc" -gravity center -fill white -pointsize 200 -annotate 0 "4000 × 3000" "$P/dummy_1.png"'

bench_end
