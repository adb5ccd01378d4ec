#!/usr/bin/env bash
# Converts one generated corpus (photos, screenshots, logos, WebP) into every target format with
# `kvengine convert`, then the same files with ImageMagick's convert and libvips, each side on all cores with
# the same settings: PNG quantised by pngquant with our quality range, JPEG progressive and Huffman-optimised,
# TIFF LZW with the horizontal predictor. Runs are interleaved and repeated; reports the median wall times, the
# time ratios, the bytes written and the mean PSNR against the inputs. SVG sources are converted by us alone
# (no peer reads them alike). Then our tracer against potrace on single-colour logos. Peers that cannot write a
# format show "n/a".
#   bench/convert.sh [QUALITY] [ROUNDS]   (default 90, 3; the corpus is kept in $BUILD_DIR/bench-corpus/convert)
#   TARGETS="PNG SVG" bench/convert.sh   converts into those targets only
set -euo pipefail
cd "$(dirname "$0")/.."
quality="${1:-90}"
rounds="${2:-3}"
build="${BUILD_DIR:-build}"
jobs="$(nproc)"

bash scripts/bootstrap.sh --bench
[ -x "$build/bench/kvengine" ] || bash scripts/build.sh
. bench/lib.sh
export OMP_NUM_THREADS=1 VIPS_CONCURRENCY=1
kvengine="$(realpath "$build/bench/kvengine")"
vtracer="$(realpath "$build/Resources/Tools/vtracer")"
corpus="$(realpath -m "$build/bench-corpus/convert")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# ---- corpus ---------------------------------------------------------------------------------------------
make_corpus() {
  rm -rf "$corpus"
  mkdir -p "$corpus/in" "$corpus/logos"
  local sizes=(1600x1200 2048x1536 3000x2000 4000x3000)
  for i in 0 1 2 3; do
    "$convert_im" -size "${sizes[$i]}" -seed "$i" plasma:fractal -blur 0x1 -quality 92 "$corpus/in/photo$i.jpg"
    "$convert_im" -size "${sizes[$i]}" xc:'#f4f4f4' -fill '#2b6cb0' -draw "rectangle 0,0 ${sizes[$i]%x*},80" \
      -fill '#1a202c' -draw "rectangle 40,140 900,180" -draw "rectangle 40,220 700,240" \
      -fill '#e53e3e' -draw "circle 1200,600 1200,450" "$corpus/in/shot$i.png"
  done
  cwebp -quiet -q 90 "$corpus/in/photo0.jpg" -o "$corpus/in/photo0.webp"
  cwebp -quiet -q 90 "$corpus/in/shot1.png" -o "$corpus/in/shot1.webp"
  for i in 0 1 2; do
    "$convert_im" -size 512x512 xc:white -fill "#$((30 + i * 20))3080" -draw "circle 256,256 256,60" \
      -fill white -draw "circle 256,256 256,$((140 + i * 20))" -fill black -draw "rectangle 60,420 452,470" \
      "$corpus/logos/logo$i.png"
    cp "$corpus/logos/logo$i.png" "$corpus/in/logo$i.png"
    cat > "$corpus/in/drawing$i.svg" <<SVG
<svg xmlns="http://www.w3.org/2000/svg" width="$((400 + i * 200))" height="300" viewBox="0 0 400 300">
<rect width="400" height="300" fill="#fefcbf"/><circle cx="140" cy="150" r="$((60 + i * 20))" fill="#2f855a"/>
<path d="M250 60 L360 240 L200 240 Z" fill="#c53030" stroke="#1a202c" stroke-width="6"/></svg>
SVG
  done
}
[ -f "$corpus/in/drawing2.svg" ] || make_corpus
inputs=("$corpus"/in/*)
rasters=()
for f in "${inputs[@]}"; do [[ "$f" == *.svg ]] || rasters+=("$f"); done

wall() { # FOLDER command...: the median wall seconds of $rounds runs, each into an emptied FOLDER; output of
  local folder="$1" times=() start end # the last run in $work/last.*
  shift
  for _ in $(seq "$rounds"); do
    rm -rf "$folder"; mkdir -p "$folder"
    start=$(date +%s.%N)
    "$@" >"$work/last.out" 2>"$work/last.err" || true
    end=$(date +%s.%N)
    times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }')")
  done
  median "${times[@]}"
}
count() { find "$1" -type f 2>/dev/null | wc -l; }

cat > "$work/magick.sh" <<PEER
#!/usr/bin/env bash
# in, out folder, extension, quality
b="\$(basename "\${1%.*}")"; out="\$2/\$b.\$3"
case "\$3" in
  ico) opts=(-resize '256x256!') ;; # an icon holds at most 256 x 256, as ours
  jpeg) opts=(-interlace Plane -define jpeg:optimize-coding=true) ;;
  tiff) opts=(-compress LZW -define tiff:predictor=2) ;;
  *) opts=() ;;
esac
$convert_im "\$1[0]" "\${opts[@]}" -quality "\$4" "\$out" 2>/dev/null || { rm -f "\$out"; exit 0; }
# a PNG pngquant cannot bring within the range stays lossless, as ours does
[ "\$3" = png ] && { pngquant --quality=$(range "$quality") --speed=3 --strip --force --output "\$out" "\$out" || true; }
exit 0
PEER
cat > "$work/vips.sh" <<PEER
#!/usr/bin/env bash
b="\$(basename "\${1%.*}")"; out="\$2/\$b.\$3"
case "\$3" in
  jpeg) vips copy "\$1" "\$out[Q=\$4,optimize_coding,interlace]" 2>/dev/null || rm -f "\$out" ;;
  heic|webp) vips copy "\$1" "\$out[Q=\$4]" 2>/dev/null || rm -f "\$out" ;;
  tiff) vips copy "\$1" "\$out[compression=lzw,predictor=horizontal]" 2>/dev/null || rm -f "\$out" ;;
  *) vips copy "\$1" "\$out" 2>/dev/null || rm -f "\$out" ;;
esac
[ "\$3" = png ] && [ -f "\$out" ] && { pngquant --quality=$(range "$quality") --speed=3 --strip --force --output "\$out" "\$out" || true; }
exit 0
PEER
chmod +x "$work/magick.sh" "$work/vips.sh"
peer() { # script, out folder, extension, files...
  local script="$1" out="$2" ext="$3"; shift 3
  printf '%s\0' "$@" | xargs -0 -I{} -P "$jobs" "$script" {} "$out" "$ext" "$quality"
}

printf '\nconvert benchmark: %d raster files (and %d SVG for our SVG sources), quality %s, %d cores, median of %d runs\n' \
  "${#rasters[@]}" "$((${#inputs[@]} - ${#rasters[@]}))" "$quality" "$jobs" "$rounds"
printf '%-6s | %-34s | %-34s | %-34s | %s\n' target "kvengine: files s bytes psnr" "ImageMagick: files s bytes psnr" \
  "vips: files s bytes psnr" "time ratio kv/IM kv/vips"
side() { echo "$(count "$1") ${2}s $(bytes "$1") $(mean_psnr "$1" "${rasters[@]}")"; }
for target in ${TARGETS:-PNG JPEG HEIC WebP TIFF BMP ICO SVG}; do
  ext="$(echo "$target" | tr 'A-Z' 'a-z')"
  mkdir -p "$work/kv-$ext" "$work/im-$ext" "$work/vips-$ext"
  kv_s=$(wall "$work/kv-$ext" "$kvengine" convert "${rasters[@]}" --to "$target" --quality "$quality" --no-metadata --out "$work/kv-$ext")
  kv_ok=$(grep -c '"ok":true' "$work/last.out" || true)
  grep '"ok":false' "$work/last.out" | head -3 >&2 || true
  if [ "$target" = SVG ]; then
    im="n/a (no tracer)"; vi="n/a"; ratios="-"
  else
    im_s=$(wall "$work/im-$ext" peer "$work/magick.sh" "$work/im-$ext" "$ext" "${rasters[@]}")
    vi_s="n/a"
    [ "$target" = ICO ] || vi_s=$(wall "$work/vips-$ext" peer "$work/vips.sh" "$work/vips-$ext" "$ext" "${rasters[@]}")
    im="$(side "$work/im-$ext" "$im_s")"
    if [ "$vi_s" = n/a ] || [ "$(count "$work/vips-$ext")" -eq 0 ]; then vi="n/a"; vr="-"; else
      vi="$(side "$work/vips-$ext" "$vi_s")"; vr=$(ratio "$kv_s" "$vi_s"); fi
    ratios="$(ratio "$kv_s" "$im_s") $vr"
  fi
  printf '%-6s | %-34s | %-34s | %-34s | %s\n' "$target" "$(side "$work/kv-$ext" "$kv_s")" "$im" "$vi" "$ratios"
done
echo "(files: outputs written; psnr: mean dB against the inputs, '-' where the format cannot be compared)"
svg=("$corpus"/in/*.svg)
mkdir -p "$work/kv-svg-png"
printf 'SVG sources to PNG (ours only): %ss for %d files\n' \
  "$(wall "$work/kv-svg-png" "$kvengine" convert "${svg[@]}" --to PNG --quality "$quality" --out "$work/kv-svg-png")" "${#svg[@]}"

# ---- tracer against potrace on single-colour logos --------------------------------------------------------
printf '\ntracing single-colour logos (512 x 512), each run 5 times\n'
printf '%-10s | %-24s | %-24s | %s\n' logo "vtracer: s bytes" "potrace: s bytes" "time ratio"
for logo in "$corpus"/logos/*.png; do
  b="$(basename "${logo%.png}")"
  "$convert_im" "$logo" -threshold 50% "$work/$b.pbm"
  "$convert_im" "$logo" -threshold 50% "$work/$b-bw.png"
  ours=$(wall "$work/none" bash -c "for i in 1 2 3 4 5; do '$vtracer' --input '$work/$b-bw.png' --output '$work/$b.svg' \
    --filter_speckle 2 --color_precision 8 --mode spline --hierarchical stacked --corner_threshold 70 \
    --segment_length 3.5 --splice_threshold 50 --path_precision 6 --gradient_step 6; done")
  theirs=$(wall "$work/none" bash -c "for i in 1 2 3 4 5; do potrace -s -o '$work/$b.potrace.svg' '$work/$b.pbm'; done")
  printf '%-10s | %-24s | %-24s | %s\n' "$b" "${ours}s $(stat -c %s "$work/$b.svg")" \
    "${theirs}s $(stat -c %s "$work/$b.potrace.svg")" "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')"
done
