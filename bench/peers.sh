#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The engine beside the best Debian peer for every kind of work the tools do, in one table (bench/lib.sh): the
# median of paired, alternating rounds' time ratios, each side's summed process-tree memory, bytes and PSNR.
# Both sides do the same work with the same settings, each peer run as its users run it: its tool straight on the
# command line; batches one file per core on each side (our job pool; for the peers `xargs -P` onto the tool, or
# a plain sh per file where a pipe or an output name needs one, nothing else), with one thread per file
# (pngquant's OpenMP and libvips' workers held to one, as our jobs run); JPEG at 4:2:0, progressive and
# Huffman-optimised on both sides. Rows that write PNG come twice: at each side's own default coding, then with
# ours coding once the peer's way (the same work). Resizes are set against vipsthumbnail, a run per size, and
# against ImageMagick, one process writing every size.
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
row "convert 40 PNG screenshots -> JPEG, all cores" "$jpeg_peer, xargs + sh" \
  '"$KV" convert "$C"/png/*.png --to JPEG --quality 90 --no-metadata --out "$O"' \
  "$(each_file "$(to_jpeg_script 90)" '"$C"/png/*.png')" \
  needs=shots ours_out=shot00.jpeg ref="$C/png/shot00.png"
row "convert 12 MP photo PNG -> JPEG" "$jpeg_peer" \
  '"$KV" convert "$C/photo12.png" --to JPEG --quality 90 --no-metadata --out "$O"' \
  "vips copy \"\$C/photo12.png\" \"\$P/photo12.jpeg$(vips_jpeg 90)\"" \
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
  '"$KV" convert "$C/photo12.heic" --to JPEG --quality 90 --no-metadata --out "$O"' \
  "vips copy \"\$C/photo12.heic\" \"\$P/photo12.jpeg$(vips_jpeg 90)\"" \
  needs=photo12 ours_out=photo12.jpeg ref="$C/photo12.heic"
# PNG: the working PNG is quantised; when the range cannot be met the lossless PNG is kept, coded as each side
# codes PNG (libvips: zlib 6, no row filter).
png_peer="vips pngsave (zlib 6, no filter) + pngquant"
row "convert 12 MP WebP -> PNG" "$png_peer 80-100" \
  '"$KV" convert "$C/photo12.webp" --to PNG --quality 90 --no-metadata --out "$O"' \
  "$(per_file "$(to_png_script 80-100)" '"$C/photo12.webp"')" \
  needs=photo12 ours_out=photo12.png ref="$C/photo12.webp" png=6:none
row "convert 12 MP JPEG -> PNG (quality 90: out of pngquant's range, kept lossless)" "$png_peer 80-100" \
  '"$KV" convert "$C/photo12.jpg" --to PNG --quality 90 --no-metadata --out "$O"' \
  "$(per_file "$(to_png_script 80-100)" '"$C/photo12.jpg"')" \
  needs=photo12 ours_out=photo12.png ref="$C/photo12.jpg" png=6:none
row "convert 12 MP JPEG -> PNG, quality 60" "$png_peer 50-80" \
  '"$KV" convert "$C/photo12.jpg" --to PNG --quality 60 --no-metadata --out "$O"' \
  "$(per_file "$(to_png_script 50-80)" '"$C/photo12.jpg"')" \
  needs=photo12 ours_out=photo12.png ref="$C/photo12.jpg" png=6:none
row "convert 10 JPEGs -> PNG, quality 60, all cores" "$png_peer 50-80, xargs + sh" \
  '"$KV" convert "$C"/jpeg/photo0?.jpg --to PNG --quality 60 --no-metadata --out "$O"' \
  "$(each_file "$(to_png_script 50-80)" '"$C"/jpeg/photo0?.jpg')" \
  needs=photos ours_out=photo00.png ref="$C/jpeg/photo00.jpg" png=6:none
row "convert 1024 px PNG -> ICO" "ImageMagick convert -resize 256x256 to ICO" \
  '"$KV" convert "$C/icon.png" --to ICO --quality 90 --no-metadata --out "$O"' \
  'convert-im6.q16 "$C/icon.png" -resize 256x256 "$P/icon.ico"' needs=photo12 ours_out=icon.ico ref=peer
row "convert two-colour PNG logo -> SVG (floor)" "vtracer alone, the same parameters" \
  '"$KV" convert "$C/mark.png" --to SVG --quality 90 --out "$O"' \
  '"$VTRACER" --input "$C/mark.png" --output "$P/mark.svg" --filter_speckle 2 --color_precision 8 --mode spline --hierarchical stacked --corner_threshold 70 --segment_length 3.5 --splice_threshold 50 --path_precision 6 --gradient_step 6' \
  needs=logo ours_out=mark.svg svg="$C/mark.png"
row "convert SVG logo -> PNG" "rsvg-convert 1024 px + pngquant 80-100" \
  '"$KV" convert "$C/logo.svg" --to PNG --quality 90 --out "$O"' \
  'rsvg-convert -w 1024 -h 1024 -o "$P/t.png" "$C/logo.svg" && { pngquant --quality=80-100 --speed=3 --strip --output "$P/logo.png" -- "$P/t.png" || { [ $? = 99 ] && mv "$P/t.png" "$P/logo.png"; }; } && rm -f "$P/t.png"' \
  needs=logo ours_out=logo.png ref=peer
row "convert 16384 px photo PNG -> JPEG" "$jpeg_peer" \
  '"$KV" convert "$C/huge.png" --to JPEG --quality 90 --no-metadata --out "$O"' \
  "vips copy \"\$C/huge.png\" \"\$P/huge.jpeg$(vips_jpeg 90)\"" \
  needs=huge rounds="$HUGE_ROUNDS" ours_out=huge.jpeg ref="$C/huge.png"

# ---- resize (bench/resize.sh): vipsthumbnail a run per size, as its command line does; ImageMagick one process
# writing every size -----------------------------------------------------------------------------------------------
for tool in vips magick; do
  preset_row '$C/photo24.jpg' 6000 4000 web_responsive JPEG "$tool"
  preset_row '$C/photo24.jpg' 6000 4000 web_responsive PNG "$tool"
  preset_row '$C/icon.png' 1024 1024 ios_app_icon PNG "$tool"
  preset_row '$C/logo.svg' 1024 1024 ios_app_icon PNG "$tool"
  preset_row '$C/icon.png' 1024 1024 macos_app_icon PNG "$tool"
  preset_row '$C/icon.png' 1024 1024 android_app_icon PNG "$tool"
  preset_row '$C/shot0.png' 1440 900 ios_image_set PNG "$tool"
done
preset_row '$C/shot0.png' 1440 900 android_drawable
# An iOS image set of each screenshot: vipsthumbnail a run per size, or ImageMagick one process per screenshot.
shots='"$C"/png/shot0?.png "$C"/png/shot1[0-5].png'
image_set="b=\${1##*/}; b=\$0/\${b%.*}; for s in 480x300 960x600 1440x900; do
  vipsthumbnail \"\$1\" -s \"\$s!\" -o \"\$b-\$s.png$PNG_OPTIONS\" || exit 1
done"
row "resize 16 screenshots -> iOS image sets, all cores" "vipsthumbnail per size (zlib 6, no filter), xargs + sh" \
  "\"\$KV\" resize $shots --preset ios_image_set --out \"\$O\"" "$(each_file "$image_set" "$shots")" \
  needs=shots ours_out='shot00@1x.png' peer_out=shot00-480x300.png ref=peer png=6:none
image_set="b=\${1##*/}; b=\$0/\${b%.*}; convert-im6.q16 \"\$1\" -strip -depth 8 \\( +clone -resize '480x300!' -write \"\$b-480x300.png\" +delete \\) \\( +clone -resize '960x600!' -write \"\$b-960x600.png\" +delete \\) -write \"\$b-1440x900.png\" null:"
row "resize 16 screenshots -> iOS image sets, all cores" "ImageMagick, one process (zlib 7, adaptive), xargs + sh" \
  "\"\$KV\" resize $shots --preset ios_image_set --out \"\$O\"" "$(each_file "$image_set" "$shots")" \
  needs=shots ours_out='shot00@1x.png' peer_out=shot00-480x300.png ref=peer png=7:all
row "resize 16384 px photo PNG -> one 1024 px PNG" "vipsthumbnail (zlib 6, no filter)" \
  '"$KV" resize "$C/huge.png" --preset custom --size one:1024x1024 --out "$O"' \
  "$(peer_sizes vips '$C/huge.png' png 1024x1024)" needs=huge rounds="$HUGE_ROUNDS" ours_out=@json peer_out='0_*' ref=peer \
  png=6:none

# ---- rename: 1000 dated JPEGs, linked back into place before every run ----------------------------------------
# The peer renames them IMG_001.jpg... in name order in one perl process (a rename(2) for each).
renumber='my $i = 1; for (sort glob("$ARGV[0]/*.jpg")) { rename($_, sprintf("%s/IMG_%03d.jpg", $ARGV[0], $i++)) or die "$_: $!\n" }'
row "rename 1000 files by sequence (floor)" "one perl process renaming in a loop" \
  '"$KV" rename "$O"/*.jpg --pattern sequence --prefix IMG_' \
  "perl -e $(printf %q "$renumber") \"\$P\"" \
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
