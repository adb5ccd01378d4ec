#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The engine beside the best Debian peer for each kind of work, in one table: our wall time against the peer's
# (median of paired, alternating runs), the ratio, bytes written, peak memory, and PSNR against the source (or,
# for resizes, of our image against the peer's). Both sides do the same work with the same settings: batches
# run on all cores with one thread per file on each side; single files run one process each.
#   bench/peers.sh [ROUNDS] [PATTERN]   (default 3 rounds; PATTERN, a grep -E pattern, picks rows by their work;
#   the corpus is kept in $BUILD_DIR/bench-corpus/peers)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds="${1:-3}"
only="${2:-}"
build="${BUILD_DIR:-build}"
jobs="$(nproc)"

bash scripts/bootstrap.sh --bench
[ -x "$build/bench/kvengine" ] || bash scripts/build.sh
. bench/lib.sh
kv="$(realpath "$build/bench/kvengine")"
corpus="$(realpath -m "$build/bench-corpus/peers")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen OMP_NUM_THREADS=1 VIPS_CONCURRENCY=1

# ---- corpus: photos with grain, screenshots with text, an icon and a logo ---------------------------------
make_corpus() {
  rm -rf "$corpus"
  mkdir -p "$corpus/png" "$corpus/jpeg"
  photo() { "$convert_im" -size "$1" -seed "$2" plasma:fractal -blur 0x2 -attenuate 0.1 +noise Gaussian -depth 8 "$3"; }
  text="$(for i in $(seq 40); do echo "Row $i  Settings  Output folder  Quality 80  Resize mode: fit  1,234 KB"; done)"
  for i in 0 1 2 3 4 5 6 7; do
    photo 1600x1200 "$i" "$corpus/raw$i.png"
    "$convert_im" "$corpus/raw$i.png" -quality 92 "$corpus/photo$i.jpg"
    "$convert_im" -size 1440x900 xc:'#f4f4f4' -font DejaVu-Sans -fill "#2b6cb$i" -draw 'rectangle 0,0 1440,60' -fill '#1a202c' \
      -pointsize 15 -annotate "+$((40 + i * 9))+100" "$text" -fill '#e53e3e' -draw "circle 1100,500 1100,$((380 + i * 10))" \
      "$corpus/shot$i.png"
    rm -f "$corpus/raw$i.png"
  done
  for n in $(seq -w 0 39); do # 40 files of each kind; contents repeat every eight
    cp "$corpus/shot$((10#$n % 8)).png" "$corpus/png/shot$n.png"
    cp "$corpus/photo$((10#$n % 8)).jpg" "$corpus/jpeg/photo$n.jpg"
  done
  photo 4000x3000 11 "$corpus/p12.png"; "$convert_im" "$corpus/p12.png" -quality 92 "$corpus/photo12.jpg"
  photo 6000x4000 24 "$corpus/photo24.png"; "$convert_im" "$corpus/photo24.png" -quality 92 "$corpus/photo24.jpg"
  "$convert_im" "$corpus/p12.png" -resize 1024x1024! "$corpus/icon.png"; rm -f "$corpus/p12.png"
  cat >"$corpus/logo.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="1024" height="1024" viewBox="0 0 512 512">
  <rect x="16" y="16" width="480" height="480" rx="96" fill="#ff6a00"/>
  <circle cx="256" cy="230" r="120" fill="none" stroke="#fff" stroke-width="28"/>
  <path d="M150 420 L256 300 L362 420 Z" fill="#fff" opacity="0.85"/></svg>
SVG
}
[ -f "$corpus/logo.svg" ] || make_corpus
pngs=("$corpus"/png/*.png)
jpegs=("$corpus"/jpeg/*.jpg)

# Peer programs, one file each, run by xargs on all cores for batches.
cat >"$work/pngquant.sh" <<'EOF2'
#!/usr/bin/env bash
pngquant --quality="$3" --speed=3 --strip --force --output "$2/$(basename "$1")" "$1"
EOF2
cat >"$work/cjpeg.sh" <<'EOF2'
#!/usr/bin/env bash
djpeg "$1" | cjpeg -progressive -optimize -quality "$3" -outfile "$2/$(basename "$1")"
EOF2
cat >"$work/quantised.sh" <<'EOF2'
#!/usr/bin/env bash
b="$(basename "${1%.*}")"; vips pngsave "$1" "$2/$b.t.png" && pngquant --quality="$3" --speed=3 --strip --force --output "$2/$b.png" "$2/$b.t.png"; rm -f "$2/$b.t.png"
EOF2
cat >"$work/jpegsave.sh" <<'EOF2'
#!/usr/bin/env bash
b="$(basename "${1%.*}")"; vips jpegsave "$1" "$2/$b.jpeg" --Q "$3" --optimize-coding --interlace --strip
EOF2
chmod +x "$work"/*.sh
batch() { # script, out folder, third argument, files...: the script over the files on all cores
  local script="$1" out="$2" arg="$3"; shift 3
  printf '%s\0' "$@" | xargs -0 -P "$jobs" -I{} "$script" {} "$out" "$arg"
}
export -f batch
export jobs

printf '%-44s %-30s %8s %8s %6s %11s %11s %8s %8s %7s %7s\n' work peer ours_s peer_s ratio ours_bytes peer_bytes \
  ours_MB peer_MB q_ours q_peer
# row WORK PEER OURS_CMD PEER_CMD QUALITY_OURS_CMD QUALITY_PEER_CMD: outputs go to $work/o and $work/p.
row() {
  [ -z "$only" ] || echo "$1" | grep -qE -- "$only" || return 0
  paired "$rounds" "rm -rf '$work/o'; mkdir -p '$work/o'" "$3" "rm -rf '$work/p'; mkdir -p '$work/p'" "$4"
  local qo qp
  qo=$(eval "$5"); qp=$(eval "$6")
  printf '%-44s %-30s %8s %8s %6s %11s %11s %8d %8d %7s %7s\n' "$1" "$2" "$PAIRED_OURS_S" "$PAIRED_PEER_S" \
    "$(ratio "$PAIRED_OURS_S" "$PAIRED_PEER_S")" "$(bytes "$work/o")" "$(bytes "$work/p")" \
    "$((PAIRED_OURS_KIB / 1024))" "$((PAIRED_PEER_KIB / 1024))" "$qo" "$qp"
}
first() { find "$1" -type f -name "$2" | sort | head -1; }

row "compress 40 PNGs, all cores" "pngquant via xargs -P$jobs" \
  "'$kv' compress ${pngs[*]} --quality 80 --out '$work/o'" \
  "batch '$work/pngquant.sh' '$work/p' 70-90 ${pngs[*]}" \
  'psnr "$(first "$work/o" "shot00*")" "${pngs[0]}"' 'psnr "$work/p/shot00.png" "${pngs[0]}"'
row "compress 40 JPEGs, all cores" "djpeg|cjpeg -progressive -optimize" \
  "'$kv' compress ${jpegs[*]} --quality 80 --out '$work/o'" \
  "batch '$work/cjpeg.sh' '$work/p' 80 ${jpegs[*]}" \
  'psnr "$(first "$work/o" "photo00*")" "${jpegs[0]}"' 'psnr "$work/p/photo00.jpg" "${jpegs[0]}"'
row "compress one 12 MP JPEG" "djpeg|cjpeg -progressive -optimize" \
  "'$kv' compress '$corpus/photo12.jpg' --quality 80 --out '$work/o'" \
  "'$work/cjpeg.sh' '$corpus/photo12.jpg' '$work/p' 80" \
  'psnr "$(first "$work/o" "*")" "$corpus/photo12.jpg"' 'psnr "$work/p/photo12.jpg" "$corpus/photo12.jpg"'
row "convert 40 PNG -> JPEG, all cores" "vips jpegsave (progressive, optimised)" \
  "'$kv' convert ${pngs[*]} --to JPEG --quality 90 --no-metadata --out '$work/o'" \
  "batch '$work/jpegsave.sh' '$work/p' 90 ${pngs[*]}" \
  'psnr "$(first "$work/o" "shot00*")" "${pngs[0]}"' 'psnr "$work/p/shot00.jpeg" "${pngs[0]}"'
row "convert one JPEG -> PNG (quantised)" "vips pngsave + pngquant 50-80" \
  "'$kv' convert '$corpus/photo12.jpg' --to PNG --quality 60 --no-metadata --out '$work/o'" \
  "vips pngsave '$corpus/photo12.jpg' '$work/p/t.png' && pngquant --quality=50-80 --speed=3 --strip --force --output '$work/p/photo12.png' '$work/p/t.png'; rm -f '$work/p/t.png'" \
  'psnr "$(first "$work/o" "*")" "$corpus/photo12.jpg"' 'psnr "$(first "$work/p" "*")" "$corpus/photo12.jpg"'
row "convert 10 JPEG -> PNG (quantised), all cores" "vips pngsave + pngquant 50-80 via xargs -P$jobs" \
  "'$kv' convert ${jpegs[*]:0:10} --to PNG --quality 60 --no-metadata --out '$work/o'" \
  "batch '$work/quantised.sh' '$work/p' 50-80 ${jpegs[*]:0:10}" \
  'psnr "$(first "$work/o" "photo00*")" "${jpegs[0]}"' 'psnr "$work/p/photo00.png" "${jpegs[0]}"'
row "convert PNG -> TIFF (LZW)" "vips tiffsave lzw, predictor" \
  "'$kv' convert '${pngs[0]}' --to TIFF --no-metadata --out '$work/o'" \
  "vips tiffsave '${pngs[0]}' '$work/p/t.tiff' --compression lzw --predictor horizontal --strip" \
  'psnr "$(first "$work/o" "*")" "${pngs[0]}"' 'psnr "$work/p/t.tiff" "${pngs[0]}"'
sizes24=(2000x1333 4000x2666 6000x4000)
for format in JPEG PNG; do
  ext=$(echo "$format" | tr A-Z a-z)
  options="" # our JPEGs: quality 90, progressive, optimised
  [ "$format" = JPEG ] && options="[Q=90,optimize_coding,interlace]"
  row "resize 24 MP to responsive sizes, $format" "vipsthumbnail, one run per size" \
    "'$kv' resize '$corpus/photo24.jpg' --preset web_responsive --format $format --quality 90 --out '$work/o'" \
    "for s in ${sizes24[*]}; do vipsthumbnail '$corpus/photo24.jpg' -s \${s}! -o '$work/p/'\$s.$ext'$options'; done" \
    'psnr "$(first "$work/o" "*1x.*")" "$work/p/2000x1333.'"$ext"'"' 'echo ref'
done
icons=(40 60 58 87 80 120 120 180 1024)
for src in icon.png logo.svg; do
  row "iOS icon set from ${src}" "vipsthumbnail, one run per size" \
    "'$kv' resize '$corpus/$src' --preset ios_app_icon --out '$work/o'" \
    "for s in ${icons[*]}; do vipsthumbnail '$corpus/$src' -s \${s}x\${s}! -o '$work/p/'\$s.png; done" \
    'psnr "$(first "$work/o" "AppIcon-20pt@2x.png")" "$work/p/40.png"' 'echo ref'
done
echo "Ratios below 1: ours is faster. Memory is the peak resident size of our process and of the peer's largest"
echo "process. q_ours, q_peer: PSNR (dB) of the first output against its source; for resizes, ours against the peer's."
