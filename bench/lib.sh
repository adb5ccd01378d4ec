# SPDX-License-Identifier: MIT
# The bench harness, sourced by the comparison scripts in bench/ (not run itself). A row runs our command and a
# peer's doing the same work, in paired rounds whose order alternates, and prints the median of the per-round
# time ratios, each side's memory (the summed peak of the proportional set sizes of its whole process tree,
# measured by kv_tree_peak, so that libraries shared by a pipeline's programs count once), the bytes each side
# wrote and the PSNR of an output on each side. A run that exits non-zero, that leaves a different number of
# output files than the other side (or none), or where one of our inputs failed, is reported as failed, never
# timed. Needs a build (kvengine, kv_tree_peak) and the peer tools of `scripts/bootstrap.sh --bench`.
#
# Commands are bash strings run with pipefail; they see $KV (kvengine), $C (the corpus), $O and $P (our and the
# peer's output folders, emptied before every run) and $CORES. A peer runs as its users run it: its tool
# straight on the command line, a batch through `xargs -P` onto the tool or, where a file needs a pipe or a
# name of its own, a plain `sh -c` per file with nothing else in it (each_file).

# The cores this machine really has. `nproc` answers OMP_NUM_THREADS when it is set.
real_cores() { env -u OMP_NUM_THREADS -u OMP_THREAD_LIMIT nproc; }

# median NUMBERS...
median() {
  printf '%s\n' "$@" | sort -g |
    awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# ratios "A1 A2..." "B1 B2...": A_i / B_i, one a line (a zero B counts as a millisecond, the meter's resolution).
ratios() {
  awk -v a="$1" -v b="$2" 'BEGIN { n = split(a, x, " "); split(b, y, " ")
    for (i = 1; i <= n; i++) printf "%.6g\n", x[i] / (y[i] > 0 ? y[i] : 0.001) }'
}

# ratio A B: A / B with two decimals.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

# outputs FOLDER: the number of files below, catalogue files (Contents.json) left out.
outputs() { find "$1" -type f ! -name '*.json' 2>/dev/null | wc -l; }

# bytes FOLDER...: total bytes of the files below.
bytes() { find "$@" -type f -printf '%s\n' 2>/dev/null | awk '{ s += $1 } END { print s + 0 }'; }

# first FOLDER NAME: the first file below FOLDER whose name matches the glob NAME.
first() { find "$1" -type f -name "$2" 2>/dev/null | sort | head -1; }

# ---- setup ---------------------------------------------------------------------------------------------------

# bench_prepare BUILD_DIR: installs the peer tools, builds when kvengine or the meter is missing, then bench_init.
bench_prepare() {
  bash scripts/bootstrap.sh --bench
  [ -x "$1/bench/kvengine" ] && [ -x "$1/bench/kv_tree_peak" ] || bash scripts/build.sh
  bench_init "$1"
}

# bench_begin TITLE: the title with the rounds, cores and load, then the table's header. bench_end: its notes.
bench_begin() {
  echo "$1: $ROUNDS rounds, $CORES cores, load $(load) at the start (averages over 1, 5 and 15 minutes)"
  row_header
}
bench_end() {
  row_footer
  echo "Load at the end: $(load)."
}

# bench_init BUILD_DIR: checks the build and the tools, makes the work folder (removed at exit; in $BENCH_WORK
# when set, else in $TMPDIR or /tmp, never inside the checkout) and the corpus folder ($BENCH_CORPUS when set,
# kept for the next run; otherwise inside the work folder), and holds every library's own threads to what ours
# use: one per file (pngquant's OpenMP, libvips' worker threads).
bench_init() {
  local build="$1" tool
  KV="$(realpath "$build/bench/kvengine" 2>/dev/null || true)"
  METER="$(realpath "$build/bench/kv_tree_peak" 2>/dev/null || true)"
  [ -x "$KV" ] && [ -x "$METER" ] || { echo "no kvengine or kv_tree_peak in $build/bench: build the project first" >&2; exit 2; }
  for tool in vips vipsthumbnail pngquant cjpeg djpeg cwebp dwebp heif-enc rsvg-convert exiftool \
    convert-im6.q16; do
    command -v "$tool" >/dev/null || { echo "$tool missing: bash scripts/bootstrap.sh --bench" >&2; exit 2; }
  done
  CORES="$(real_cores)"
  W="$(work_folder)" || exit 2
  trap 'rm -rf "$W"' EXIT
  C="${BENCH_CORPUS:-$W/corpus}"
  mkdir -p "$C" "$W/o" "$W/p"
  C="$(realpath "$C")"
  O="$W/o"
  P="$W/p"
  ROW_INDEX=0
  export KV C O P W CORES QT_QPA_PLATFORM=offscreen OMP_NUM_THREADS=1 VIPS_CONCURRENCY=1
}

# work_folder: makes and prints a new work folder in $BENCH_WORK (else $TMPDIR or /tmp); refuses one inside the
# checkout (the current folder), where both sides' files would mix with the project's.
work_folder() {
  local folder
  folder="$(mktemp -d "${BENCH_WORK:-${TMPDIR:-/tmp}}/kv-bench.XXXXXX")" || return 1
  case "$(realpath "$folder")/" in "$(pwd -P)"/*)
    rmdir "$folder"
    echo "the work folder would be inside the checkout: set BENCH_WORK to a folder outside it" >&2
    return 1 ;;
  esac
  echo "$folder"
}

# range QUALITY: the pngquant quality range the engine asks for at that quality.
range() {
  awk -v q="$1" 'BEGIN { if (q >= 90) print "80-100"; else if (q >= 70) print "70-90"; else if (q >= 50) print "50-80";
                         else if (q >= 30) print "30-70"; else print "20-60" }'
}

# each_file SCRIPT FILE...: the command line of a peer's batch: the sh script SCRIPT run once for every FILE, on
# every core (`xargs -P`), each in a plain sh (dash: no prelude, no strict mode) with $1 the file and $0 the
# peer's folder. FILEs are words as the command sees them, e.g. '"$C"/png/*.png'. A file whose script fails
# fails the run. per_file SCRIPT FILE: the same for one file, run directly.
each_file() {
  local script="$1"
  shift
  echo "printf '%s\\0' $* | xargs -0 -P \"\$CORES\" -n 1 sh -c $(printf %q "$script") \"\$P\""
}
per_file() { echo "sh -c $(printf %q "$1") \"\$P\" $2"; }

# Per-file scripts for each_file and per_file ($1 the file, $0 the peer's folder).
# quantise_script RANGE: pngquant with our settings, the original kept when the result is not worth it (pngquant's
# own --skip-if-larger) or the range cannot be met.
quantise_script() {
  echo "pngquant --quality=$1 --speed=3 --strip --skip-if-larger --output \"\$0/\${1##*/}\" -- \"\$1\" ||
  case \$? in 98 | 99) cp \"\$1\" \"\$0/\" ;; *) exit 1 ;; esac"
}
# to_png_script RANGE [PNG_OPTIONS]: decoded by libvips, written as PNG and quantised, as the converter makes a
# PNG; the lossless PNG is kept when the range cannot be met.
to_png_script() {
  echo "b=\${1##*/}; b=\$0/\${b%.*}; vips pngsave \"\$1\" \"\$b.t.png\" --strip ${2:-} || exit 1
pngquant --quality=$1 --speed=3 --strip --output \"\$b.png\" -- \"\$b.t.png\" || { [ \$? = 99 ] && mv \"\$b.t.png\" \"\$b.png\"; } || exit 1
rm -f \"\$b.t.png\""
}
# The JPEG settings ours uses, for libvips: progressive, Huffman-optimised, 4:2:0 at every quality, no metadata.
vips_jpeg() { echo "[Q=$1,optimize_coding,interlace,subsample_mode=on,strip]"; }
# to_jpeg_script QUALITY: one file to JPEG by libvips with our settings.
to_jpeg_script() { echo "b=\${1##*/}; vips copy \"\$1\" \"\$0/\${b%.*}.jpeg$(vips_jpeg "$1")\""; }

# ---- corpus --------------------------------------------------------------------------------------------------
# need ITEM...: makes the named parts of the corpus that are missing. PNGs are written by libvips, which adds
# no gAMA or cHRM chunk (ImageMagick would).

photo() { # SIZE SEED OUT.png: smooth light with grain
  convert-im6.q16 -size "$1" -seed "$2" plasma:fractal -blur 0x2 -attenuate 0.1 +noise Gaussian -depth 8 "$3.ppm"
  vips pngsave "$3.ppm" "$3" --compression 6 --strip
  rm -f "$3.ppm"
}

jpeg92() { vips jpegsave "$1" "$2" --Q 92 --subsample-mode on; } # IN OUT: as a camera writes, 4:2:0

need() {
  local item i n text
  for item in "$@"; do
    [ -e "$C/.made-$item" ] && continue
    case "$item" in
      shots) # 40 screenshots (1440 x 900) with text; contents repeat every eight
        mkdir -p "$C/png"
        text="$(for i in $(seq 40); do echo "Row $i  Settings  Output folder  Quality 80  Resize mode: fit  1,234 KB"; done)"
        for i in 0 1 2 3 4 5 6 7; do
          convert-im6.q16 -size 1440x900 xc:'#f4f4f4' -font DejaVu-Sans -fill "#2b6cb$i" -draw 'rectangle 0,0 1440,60' \
            -fill '#1a202c' -pointsize 15 -annotate "+$((40 + i * 9))+100" "$text" -fill '#e53e3e' \
            -draw "circle 1100,500 1100,$((380 + i * 10))" -depth 8 "$C/shot$i.ppm"
          vips pngsave "$C/shot$i.ppm" "$C/shot$i.png" --compression 6 --strip
          rm -f "$C/shot$i.ppm"
        done
        for n in $(seq -w 0 39); do cp "$C/shot$((10#$n % 8)).png" "$C/png/shot$n.png"; done ;;
      photos) # 40 JPEG photos (1600 x 1200, quality 92), 12 WebP and 12 HEIC of the same (quality 95)
        mkdir -p "$C/jpeg" "$C/webp" "$C/heic"
        for i in 0 1 2 3 4 5 6 7; do
          photo 1600x1200 "$i" "$C/photo$i.png"
          jpeg92 "$C/photo$i.png" "$C/photo$i.jpg"
        done
        for n in $(seq -w 0 39); do cp "$C/photo$((10#$n % 8)).jpg" "$C/jpeg/photo$n.jpg"; done
        for n in $(seq -w 0 11); do
          cwebp -quiet -q 95 "$C/photo$((10#$n % 8)).png" -o "$C/webp/photo$n.webp"
          heif-enc -q 95 -o "$C/heic/photo$n.heic" "$C/photo$((10#$n % 8)).png" >/dev/null
        done ;;
      photo12) # one 12 MP photo as PNG, JPEG, WebP and HEIC; the 1024 px icon made from it
        photo 4000x3000 11 "$C/photo12.png"
        jpeg92 "$C/photo12.png" "$C/photo12.jpg"
        cwebp -quiet -q 90 "$C/photo12.png" -o "$C/photo12.webp"
        heif-enc -q 90 -o "$C/photo12.heic" "$C/photo12.png" >/dev/null
        vips thumbnail "$C/photo12.png" "$C/icon.png[strip]" 1024 --height 1024 --size force ;;
      photo4096) # the 12 MP photo as a 4096 x 4096 PNG
        need photo12
        vips thumbnail "$C/photo12.png" "$C/photo4096.png[strip]" 4096 --height 4096 --size force ;;
      photo24) # one 24 MP JPEG
        photo 6000x4000 24 "$C/photo24.png"
        jpeg92 "$C/photo24.png" "$C/photo24.jpg"
        rm -f "$C/photo24.png" ;;
      tiny) # a 64 x 64 JPEG, for what every run pays before its first file
        convert-im6.q16 -size 64x64 -seed 3 plasma:fractal -depth 8 "$C/tiny.ppm"
        cjpeg -quality 92 -outfile "$C/tiny.jpg" "$C/tiny.ppm"; rm -f "$C/tiny.ppm" ;;
      dated) # 1000 small JPEGs, each with a capture date of its own (a second apart)
        need tiny
        mkdir -p "$C/dated"
        for i in $(seq 0 999); do
          n="$(printf %03d "$i")"
          cp "$C/tiny.jpg" "$C/dated/photo$n.jpg"
          printf -- '-DateTimeOriginal=2024:05:17 10:%02d:%02d\n%s\n-execute\n' $((i / 60 % 60)) $((i % 60)) "$C/dated/photo$n.jpg"
        done >"$C/dated.args"
        exiftool -q -overwrite_original -@ "$C/dated.args" >/dev/null
        rm -f "$C/dated.args" ;;
      logo) # a vector logo (1024 x 1024) and a two-colour 512 x 512 PNG logo to trace
        cat >"$C/logo.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="1024" height="1024" viewBox="0 0 512 512">
  <defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="1">
    <stop offset="0" stop-color="#ff6a00"/><stop offset="1" stop-color="#7a00ff"/></linearGradient></defs>
  <rect x="16" y="16" width="480" height="480" rx="96" fill="url(#g)"/>
  <circle cx="256" cy="230" r="120" fill="none" stroke="#fff" stroke-width="28"/>
  <path d="M150 420 L256 300 L362 420 Z" fill="#fff" opacity="0.85"/></svg>
SVG
        convert-im6.q16 -size 512x512 xc:white -fill '#503080' -draw 'circle 256,256 256,60' -fill white \
          -draw 'circle 256,256 256,160' -fill black -draw 'rectangle 60,420 452,470' -depth 8 "$C/mark.ppm"
        vips pngsave "$C/mark.ppm" "$C/mark.png" --strip; rm -f "$C/mark.ppm" ;;
      huge) # a 16384 x 16384 photo PNG: a 24 MP photo beside its mirror images (so that no row repeats within
        # deflate's reach), tiled
        photo 6000x4000 16 "$C/h.png"
        vips flip "$C/h.png" "$C/h-h.v" horizontal; vips flip "$C/h.png" "$C/h-v.v" vertical
        vips rot "$C/h.png" "$C/h-r.v" d180
        vips arrayjoin "$C/h.png $C/h-h.v $C/h-v.v $C/h-r.v" "$C/h-4.v" --across 2
        vips embed "$C/h-4.v" "$C/huge.png[compression=6,strip]" 0 0 16384 16384 --extend repeat
        rm -f "$C"/h.png "$C"/h-*.v ;;
      *) echo "unknown corpus item $item" >&2; exit 2 ;;
    esac
    touch "$C/.made-$item"
  done
}

# item_of FILE: the corpus item that makes FILE.
item_of() {
  case "${1##*/}" in
    icon.png | photo12.*) echo photo12 ;; photo24.*) echo photo24 ;; photo4096.png) echo photo4096 ;;
    logo.svg | mark.png) echo logo ;; shot*) echo shots ;; huge.png) echo huge ;; tiny.jpg) echo tiny ;;
    *) echo "no corpus item makes $1" >&2; exit 2 ;;
  esac
}

# ---- quality -------------------------------------------------------------------------------------------------

# srgb8 IN OUT: IN as three 8-bit sRGB bands (alpha flattened on white); prints the file to read.
srgb8() {
  if [ "$(vipsheader -f format "$1")" = uchar ] && [ "$(vipsheader -f bands "$1")" = 3 ] &&
    [ "$(vipsheader -f interpretation "$1")" = srgb ]; then
    echo "$1"
    return
  fi
  vips colourspace "$1" "$2.c.v" srgb || return 1
  if [ "$(vipsheader -f bands "$2.c.v")" = 4 ]; then vips flatten "$2.c.v" "$2" --background 255; else mv "$2.c.v" "$2"; fi
  rm -f "$2.c.v"
  echo "$2"
}

# psnr A B: PSNR in dB of image A against image B of the same size, streamed through libvips so that a
# 16384 x 16384 pair needs no whole image in memory (99 when identical, "-" when they cannot be compared).
psnr() {
  local t a b w h
  [ -f "$1" ] && [ -f "$2" ] || { echo -; return; }
  t="$(mktemp -d "$W/psnr.XXXXXX")"
  {
    a="$(srgb8 "$1" "$t/a.v")" && b="$(srgb8 "$2" "$t/b.v")" &&
      w="$(vipsheader -f width "$a")" && h="$(vipsheader -f height "$a")" &&
      [ "$w" = "$(vipsheader -f width "$b")" ] && [ "$h" = "$(vipsheader -f height "$b")" ] &&
      vips subtract "$a" "$b" "$t/d.v" && vips stats "$t/d.v" "$t/s.mat" &&
      awk -v n="$((w * h * 3))" 'NR == 2 { mse = $4 / n; if (mse == 0) print 99; else printf "%.1f", 10 * log(255 * 255 / mse) / log(10) }' "$t/s.mat"
  } 2>/dev/null || echo -
  rm -rf "$t"
}

# svg_psnr SVG REFERENCE: PSNR of a traced SVG, drawn at the reference's size, against the reference.
svg_psnr() {
  [ -f "$1" ] || { echo -; return; }
  rsvg-convert -w "$(vipsheader -f width "$2")" -h "$(vipsheader -f height "$2")" -b white -o "$1.png" "$1" 2>/dev/null || { echo -; return; }
  psnr "$1.png" "$2"
  rm -f "$1.png"
}

# ---- rows ----------------------------------------------------------------------------------------------------

# measure SIDE COMMAND: one run into SIDE's emptied folder (after ROW_SETUP_<SIDE>; ours with the variables of
# ROW_ENV_OURS, NAME=VALUE words, in its environment); sets RUN_STATUS, RUN_S, RUN_KIB and, on failure,
# RUN_ERROR.
measure() {
  local side="$1" command="$2" setup folder report environment=()
  if [ "$side" = ours ]; then
    folder="$O" setup="$ROW_SETUP_OURS"
    read -r -a environment <<<"${ROW_ENV_OURS:-}"
  else
    folder="$P" setup="$ROW_SETUP_PEER"
  fi
  rm -rf "$folder"; mkdir -p "$folder"
  [ -z "$setup" ] || bash -o pipefail -c "$setup"
  report="$W/$side.report"
  RUN_STATUS=0
  env "${environment[@]}" "$METER" "$report" bash -o pipefail -c "$command" >"$W/$side.out" 2>"$W/$side.err" </dev/null || RUN_STATUS=$?
  read -r RUN_STATUS RUN_S RUN_KIB _ <"$report" || { RUN_STATUS=${RUN_STATUS:-2}; RUN_S=0; RUN_KIB=0; }
  RUN_ERROR=""
  if [ "$RUN_STATUS" -ne 0 ]; then
    RUN_ERROR="$( (grep -o '"error":"[^"]*"' "$W/$side.out" || tail -1 "$W/$side.err") | head -1 | cut -c1-70)"
  elif grep -q '"ok":false' "$W/$side.out"; then # an input of ours failed though the command exited 0
    RUN_STATUS=1
    RUN_ERROR="$(grep -o '"error":"[^"]*"' "$W/$side.out" | head -1 | cut -c1-70)"
  fi
  RUN_OUTPUTS="$(outputs "$folder")"
}

# paired ROUNDS OURS PEER: both commands ROUNDS times, in turn, the first of each round alternating from round
# to round and row to row; when ROW_BUDGET is set, a row whose first two rounds took more than that many seconds
# stops there, each order run once. Every round, each side must leave as many output files as the other, and
# some. Sets PAIRED_FAILED (empty when every run exited 0 with its outputs), PAIRED_RATIO (median of the
# per-round time ratios), PAIRED_LOW and PAIRED_HIGH (their extremes), PAIRED_OURS_S and PAIRED_PEER_S (each
# side's median, for reading), PAIRED_OURS_MB, PAIRED_PEER_MB (median tree peaks) and PAIRED_MEM (median of the
# per-round memory ratios).
paired() {
  local rounds="$1" ours="$2" peer="$3" round side ours_s="" peer_s="" ours_k="" peer_k="" sides
  local ours_n peer_n
  PAIRED_FAILED=""
  ROW_INDEX=$((ROW_INDEX + 1))
  for round in $(seq "$rounds"); do
    if [ $(((round + ROW_INDEX) % 2)) -eq 0 ]; then sides="ours peer"; else sides="peer ours"; fi
    for side in $sides; do
      if [ "$side" = ours ]; then measure ours "$ours"; else measure peer "$peer"; fi
      if [ "$RUN_STATUS" -ne 0 ]; then
        PAIRED_FAILED="$side exit $RUN_STATUS${RUN_ERROR:+: $RUN_ERROR}"
        return
      fi
      if [ "$side" = ours ]; then
        ours_s+="$RUN_S " ours_k+="$RUN_KIB " ours_n="$RUN_OUTPUTS"
      else
        peer_s+="$RUN_S " peer_k+="$RUN_KIB " peer_n="$RUN_OUTPUTS"
      fi
    done
    if [ "$ours_n" -eq 0 ] || [ "$ours_n" -ne "$peer_n" ]; then
      PAIRED_FAILED="output files: ours $ours_n, peer $peer_n"
      return
    fi
    if [ -n "${ROW_BUDGET:-}" ] && [ "$round" -eq 2 ] && awk -v t="$ours_s $peer_s" -v b="$ROW_BUDGET" \
      'BEGIN { n = split(t, x, " "); for (i = 1; i <= n; i++) s += x[i]; exit !(s > b) }'; then
      break
    fi
  done
  local time_ratios
  time_ratios="$(ratios "$ours_s" "$peer_s")"
  PAIRED_RATIO="$(median $time_ratios)"
  PAIRED_LOW="$(echo "$time_ratios" | sort -g | head -1)"
  PAIRED_HIGH="$(echo "$time_ratios" | sort -g | tail -1)"
  PAIRED_OURS_S="$(median $ours_s)"
  PAIRED_PEER_S="$(median $peer_s)"
  PAIRED_OURS_MB="$(awk -v k="$(median $ours_k)" 'BEGIN { printf "%.0f", k / 1024 }')"
  PAIRED_PEER_MB="$(awk -v k="$(median $peer_k)" 'BEGIN { printf "%.0f", k / 1024 }')"
  PAIRED_MEM="$(median $(ratios "$ours_k" "$peer_k"))"
}

ROW_FORMAT='%-72s %-52s %7s %7s %6s %-11s %7s %7s %5s %11s %11s %6s %6s\n'
row_header() {
  printf "$ROW_FORMAT" work peer ours_s peer_s ratio range ours_MB peer_MB mem ours_bytes peer_bytes q_ours q_peer
}
row_footer() {
  cat <<'EOF'
ratio: median over rounds of (our time / the peer's time in the same round), below 1 when ours is faster;
range: the lowest and highest round's ratio. ours_s, peer_s: each side's median wall seconds, for reading.
Rounds are paired and their order alternates, so that the machine's load falls on both sides alike.
MB: median peak of the summed proportional set size (PSS) of each side's whole process tree (our process with its
pngquant and vtracer children; every concurrent process of the peer's), libraries shared between processes
counted once; mem: median of the per-round memory ratios.
bytes: what each side wrote. Rows that write PNG come twice: "[PNG: defaults]" has each side code PNG its own
way (ours codes every image three ways, six below 256 x 256 px, on a few strips of rows when large, and keeps the
smallest; the peer's coding is named in its column), "[PNG: ours zlib L, filter F]" has ours code each PNG it keeps
once with the peer's zlib level L and row filter F (none, or libpng's adaptive choice: all), the same work (the
working PNG that pngquant reads stays coded fast).
q: PSNR (dB) of one output against its source (resizes and SVG sources: ours against the peer's image, shown as
"ref"; 99 identical; "-" where no image is compared). Rows marked "floor" set ours
against the plainest command that moves the same bytes (dd in blocks of a mebibyte, then sync), which no tool can
beat.
EOF
}

# row WORK PEER OURS_COMMAND PEER_COMMAND [KEY=VALUE...]: one line of the table. Keys:
#   needs="ITEM..."     corpus parts (see need)          rounds=N         instead of $ROUNDS
#   ours_out=GLOB peer_out=GLOB                           the outputs whose PSNR is shown (first match;
#                                                         ours_out=@json: the first output kvengine printed)
#   ref=FILE            the source they are compared with; ref=peer compares ours with the peer's output
#   svg=FILE            the outputs are SVG, drawn at the size of FILE and compared with it
#   setup_ours=CMD setup_peer=CMD                         untimed, after the side's folder is emptied
#   png=LEVEL:FILTER    both sides write PNG, the peer at zlib LEVEL with row filter FILTER (none or all): two
#                       lines, each side's default coding, then ours coding once the peer's way (through
#                       kvengine's KVENGINE_PNG_CODING)
# Skipped unless WORK matches $ONLY (a grep -E pattern), when that is set.
row() {
  local work="$1" peer="$2" ours_command="$3" peer_command="$4" kv needs="" rounds="$ROUNDS" ours_out="" peer_out=""
  local ref="" svg="" png=""
  shift 4
  [ -z "${ONLY:-}" ] || echo "$work" | grep -qE -- "$ONLY" || return 0
  ROW_SETUP_OURS="" ROW_SETUP_PEER="" ROW_ENV_OURS=""
  for kv in "$@"; do
    case "$kv" in
      needs=*) needs="${kv#*=}" ;; rounds=*) rounds="${kv#*=}" ;; ours_out=*) ours_out="${kv#*=}" ;;
      peer_out=*) peer_out="${kv#*=}" ;; ref=*) ref="${kv#*=}" ;; svg=*) svg="${kv#*=}" ;;
      setup_ours=*) ROW_SETUP_OURS="${kv#*=}" ;; setup_peer=*) ROW_SETUP_PEER="${kv#*=}" ;; png=*) png="${kv#*=}" ;;
      *) echo "row: unknown key $kv" >&2; exit 2 ;;
    esac
  done
  # shellcheck disable=SC2086 # a list of items
  need $needs
  if [ -z "$png" ]; then
    row_line "$work" "$peer" "$rounds" "$ours_command" "$peer_command" "$ours_out" "$peer_out" "$ref" "$svg"
    return 0
  fi
  row_line "$work [PNG: defaults]" "$peer" "$rounds" "$ours_command" "$peer_command" "$ours_out" "$peer_out" "$ref" "$svg"
  ROW_ENV_OURS="KVENGINE_PNG_CODING=$png"
  row_line "$work [PNG: ours zlib ${png%%:*}, filter ${png#*:}]" "$peer" "$rounds" "$ours_command" "$peer_command" \
    "$ours_out" "$peer_out" "$ref" "$svg"
  ROW_ENV_OURS=""
}

# row_line WORK PEER ROUNDS OURS_COMMAND PEER_COMMAND OURS_OUT PEER_OUT REF SVG: the paired rounds of a row and its
# line (see row).
row_line() {
  local work="$1" peer="$2" rounds="$3" ours_command="$4" peer_command="$5" ours_out="$6" peer_out="$7" ref="$8"
  local svg="$9" qo=- qp=- ob pb
  paired "$rounds" "$ours_command" "$peer_command"
  if [ -n "$PAIRED_FAILED" ]; then
    printf '%-72s %-52s FAILED (%s)\n' "$work" "$peer" "$PAIRED_FAILED"
    return 0
  fi
  ob="$(bytes "$O")" pb="$(bytes "$P")"
  if [ -n "$ours_out" ]; then
    local o p
    if [ "$ours_out" = @json ]; then
      o="$(grep -o '"output":"[^"]*"' "$W/ours.out" | head -1 | cut -d'"' -f4)"
    else
      o="$(first "$O" "$ours_out")"
    fi
    p="$(first "$P" "${peer_out:-$ours_out}")"
    if [ -n "$svg" ]; then
      qo="$(svg_psnr "$o" "$svg")" qp="$(svg_psnr "$p" "$svg")"
    elif [ "$ref" = peer ]; then
      qo="$(psnr "$o" "$p")" qp=ref
    else
      qo="$(psnr "$o" "$ref")" qp="$(psnr "$p" "$ref")"
    fi
  fi
  printf "$ROW_FORMAT" "$work" "$peer" "$(ratio "$PAIRED_OURS_S" 1)" "$(ratio "$PAIRED_PEER_S" 1)" "$(ratio "$PAIRED_RATIO" 1)" \
    "$(ratio "$PAIRED_LOW" 1)-$(ratio "$PAIRED_HIGH" 1)" "$PAIRED_OURS_MB" "$PAIRED_PEER_MB" "$(ratio "$PAIRED_MEM" 1)" \
    "$ob" "$pb" "$qo" "$qp"
}

# load: the machine's load averages now.
load() { cut -d' ' -f1-3 /proc/loadavg; }
