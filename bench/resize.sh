#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Resize benchmark: a 4096 x 4096 PNG and an SVG logo through every preset. The peers' command lines make one
# size per process (libvips' `vipsthumbnail`, Lanczos 3, and ImageMagick's `convert -resize`), so ours is timed
# the same way, one `kvengine resize` per size, and the ratios compare those; the time of the whole preset in one
# job, as the resize tool runs it, is shown beside them. Median of ROUNDS runs, taken in turn. Prints the bytes
# each side wrote and the PSNR of each of our images against libvips' image of the same size (min and mean).
#
# Usage: bench/resize.sh [BUILD_DIR] [ROUNDS]   (default: build, 3; needs `scripts/bootstrap.sh --bench`)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
rounds="${2:-3}"
. "$root/bench/lib.sh"
kvengine="$build/bench/kvengine"
[ -x "$kvengine" ] || { echo "no $kvengine: build the project first" >&2; exit 2; }
command -v vipsthumbnail >/dev/null || { echo "vipsthumbnail missing: scripts/bootstrap.sh --bench" >&2; exit 2; }
# ImageMagick itself, by its versioned name where Debian installs one.
convert="$(command -v convert-im6.q16 || command -v convert)"
compare="$(command -v compare-im6.q16 || command -v compare)"
[ -n "$convert" ] && [ -n "$compare" ] || { echo "ImageMagick missing: scripts/bootstrap.sh --bench" >&2; exit 2; }
export QT_QPA_PLATFORM=offscreen

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Fixtures: a detailed photo-like 8-bit PNG and a small vector logo (declared 512 x 512 points).
"$convert" -size 4096x4096 -seed 7 plasma:fractal -blur 0x1 -depth 8 "$work/photo.png"
cat >"$work/logo.svg" <<'EOF'
<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 512 512">
  <defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="1">
    <stop offset="0" stop-color="#ff6a00"/><stop offset="1" stop-color="#7a00ff"/></linearGradient></defs>
  <rect x="16" y="16" width="480" height="480" rx="96" fill="url(#g)"/>
  <circle cx="256" cy="230" r="120" fill="none" stroke="#fff" stroke-width="28"/>
  <path d="M150 420 L256 300 L362 420 Z" fill="#fff" opacity="0.85"/>
  <text x="256" y="480" font-family="sans-serif" font-size="44" text-anchor="middle" fill="#fff">KV</text>
</svg>
EOF

presets=(ios_app_icon macos_app_icon android_app_icon ios_image_set android_drawable web_responsive)

# The square sides a preset makes from a square source of side $2, in table order.
sides() {
  local preset=$1 s=$2
  case $preset in
    ios_app_icon) echo 40 60 58 87 80 120 120 180 1024 ;;
    macos_app_icon) echo 16 32 32 64 128 256 256 512 512 1024 ;;
    android_app_icon) echo 48 72 96 144 192 ;;
    ios_image_set | web_responsive) echo $((s / 3)) $((s * 2 / 3)) "$s" ;;
    android_drawable) echo "$s" "$s" "$s" "$s" "$s" ;;
  esac
}

# timed FOLDER command...: seconds of one run into an emptied FOLDER.
timed() {
  local folder="$1" start end
  shift
  rm -rf "$folder"; mkdir -p "$folder"
  start=$(date +%s.%N); "$@" >"$folder.log" 2>/dev/null || true; end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}
per_size() { # tool, source, out folder, sides...: one process per size
  local tool=$1 src=$2 out=$3 i=0
  shift 3
  for s in "$@"; do
    case $tool in
      kv) "$kvengine" resize "$src" --preset custom --size "s$i:${s}x${s}" --out "$out" >/dev/null 2>&1 ;;
      vips) vipsthumbnail "$src" -s "${s}x${s}!" -o "$out/$i.png" 2>/dev/null ;;
      magick)
        if [[ "$src" == *.svg ]]; then # rendered near the target size, then fitted exactly
          "$convert" -background none -density "$(echo "72 * $s / $side" | bc -l)" "$src" -resize "${s}x${s}!" "$out/$i.png"
        else
          "$convert" "$src" -resize "${s}x${s}!" "$out/$i.png"
        fi ;;
    esac
    i=$((i + 1))
  done
}

printf '%-7s %-17s %5s %9s %9s %9s %9s %8s %8s %10s %10s %10s %9s %9s\n' source preset sizes "kv set" "kv/size" vips magick \
  kv/vips kv/magick kv_bytes vips_bytes im_bytes "psnr min" "psnr mean"
for src in photo.png logo.svg; do
  side=4096
  [ "$src" = logo.svg ] && side=512
  for preset in "${presets[@]}"; do
    out="$work/$src-$preset"
    read -r -a list <<<"$(sides "$preset" "$side")"
    set_t=(); kv_t=(); vips_t=(); magick_t=()
    for _ in $(seq "$rounds"); do
      set_t+=("$(timed "$out/kv" "$kvengine" resize "$work/$src" --preset "$preset" --out "$out/kv")")
      cp "$out/kv.log" "$out/kvset.log"
      kv_t+=("$(timed "$out/kvsize" per_size kv "$work/$src" "$out/kvsize" "${list[@]}")")
      vips_t+=("$(timed "$out/vips" per_size vips "$work/$src" "$out/vips" "${list[@]}")")
      magick_t+=("$(timed "$out/magick" per_size magick "$work/$src" "$out/magick" "${list[@]}")")
    done
    kvset=$(median "${set_t[@]}"); kv=$(median "${kv_t[@]}"); vips=$(median "${vips_t[@]}"); magick=$(median "${magick_t[@]}")

    # Our outputs in table order, from the JSON line.
    mapfile -t ours < <(grep '^{"input"' "$out/kvset.log" | python3 -c 'import json,sys; [print(p) for p in json.loads(sys.stdin.readline())["outputs"]]')
    psnrs=()
    for ((i = 0; i < ${#ours[@]}; i++)); do
      p=$("$compare" -metric PSNR "${ours[$i]}" "$out/vips/$i.png" null: 2>&1 || true)
      [ "$p" = inf ] && p=99
      psnrs+=("$p")
    done
    stats=$(printf '%s\n' "${psnrs[@]}" | awk '{ if (NR == 1 || $1 < m) m = $1; t += $1 } END { printf "%.1f %.1f", m, t / NR }')
    printf '%-7s %-17s %5d %8.2fs %8.2fs %8.2fs %8.2fs %8.2f %8.2f %10s %10s %10s %9s %9s\n' "${src%%.*}" "$preset" \
      "${#list[@]}" "$kvset" "$kv" "$vips" "$magick" "$(ratio "$kv" "$vips")" "$(ratio "$kv" "$magick")" \
      "$(bytes "$out/kv")" "$(bytes "$out/vips")" "$(bytes "$out/magick")" $stats
    [ "${#ours[@]}" -eq "${#list[@]}" ] || echo "  kvengine wrote ${#ours[@]} of ${#list[@]} sizes" >&2
  done
done
echo "Times are median wall-clock seconds for all sizes of a preset: kv set is one job for the whole preset, the"
echo "others one process per size; ratios (kv/size against the peer) below 1 mean kvengine is faster."
echo "PSNR (dB) compares each kvengine image with vipsthumbnail's image of the same size; 99 means identical."
