#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Resize benchmark on the bench harness (bench/lib.sh): every preset from a 4096 x 4096 photo PNG and from an SVG
# logo, our whole preset in one job (as the resize tool runs it) against two peers as their users run them:
# libvips' `vipsthumbnail`, one run per size (its command line makes one size a run), and ImageMagick's
# `convert`, one process reading the source once and writing every size (`( +clone -resize WxH! -write F
# +delete ) ... null:`). Rows that write PNG come twice: each side's default PNG coding, then ours coding once
# the peer's way (libvips: zlib 6, no filter; ImageMagick: zlib 7, adaptive filters); PSNR of our first image
# against the peer's of the same size. ImageMagick draws an SVG with a renderer of its own, whose picture is far
# from librsvg's (our drawing and vipsthumbnail's), as that PSNR shows.
#   bench/resize.sh [ROUNDS] [PATTERN]   (default 5; PATTERN, a grep -E pattern, picks rows by their work)
# Sourced by bench/peers.sh for preset_row.

# preset_sizes PRESET WIDTH HEIGHT: the sizes (WxH) the preset makes from a source of that size, in our order.
preset_sizes() {
  local w="$2" h="$3"
  case "$1" in
    ios_app_icon) echo 40x40 60x60 58x58 87x87 80x80 120x120 120x120 180x180 1024x1024 ;;
    macos_app_icon) echo 16x16 32x32 32x32 64x64 128x128 256x256 256x256 512x512 512x512 1024x1024 ;;
    android_app_icon) echo 48x48 72x72 96x96 144x144 192x192 ;;
    ios_image_set | web_responsive) echo "$((w / 3))x$((h / 3)) $((w * 2 / 3))x$((h * 2 / 3)) ${w}x$h" ;;
    android_drawable) echo "${w}x$h ${w}x$h ${w}x$h ${w}x$h ${w}x$h" ;;
  esac
}

PNG_OPTIONS="[strip]" # libvips' default coding (compression 6, no row filter)
MAGICK_JPEG="-quality 90 -sampling-factor 4:2:0 -interlace Plane -define jpeg:optimize-coding=true"

# peer_sizes TOOL SOURCE EXTENSION WxH...: the peer's command making each size into
# $P/<index>_<size>.<extension> (PNG and JPEG with our settings): vips, a run per size; magick, one process that
# reads the source once (an SVG drawn at the largest size) and writes every size.
peer_sizes() {
  local tool="$1" source="$2" ext="$3" s out="" i=0 options="$PNG_OPTIONS" largest=0
  shift 3
  [ "$ext" = png ] || options="$(vips_jpeg 90)"
  if [ "$tool" = magick ]; then
    for s in "$@"; do [ "${s%x*}" -le "$largest" ] || largest="${s%x*}"; done
    out="convert-im6.q16 "
    [[ "$source" != *.svg ]] || out+="-background none -density \$((72 * $largest / \$(vipsheader -f width \"$source\"))) "
    out+="\"$source\" -strip -depth 8"
    [ "$ext" = png ] || out+=" $MAGICK_JPEG"
  fi
  for s in "$@"; do
    case "$tool" in
      vips) out+="vipsthumbnail \"$source\" -s '$s!' -o \"\$P/${i}_$s.$ext$options\" && " ;;
      magick) out+=" \\( +clone -resize '$s!' -write \"\$P/${i}_$s.$ext\" +delete \\)" ;;
    esac
    i=$((i + 1))
  done
  if [ "$tool" = magick ]; then echo "$out null:"; else echo "${out}true"; fi
}

# preset_row SOURCE WIDTH HEIGHT PRESET [FORMAT [TOOL]]: our preset against the peer (vips unless TOOL is
# magick) making the same sizes. The source is a path as the commands see it, e.g. '$C/icon.png'.
preset_row() {
  local source="$1" w="$2" h="$3" preset="$4" format="${5:-PNG}" tool="${6:-vips}" ext peer work sizes png=()
  ext="$(echo "$format" | tr 'A-Z' 'a-z')"
  read -r -a sizes <<<"$(preset_sizes "$preset" "$w" "$h")"
  work="resize $(basename "$source") ($w x $h) -> $preset"
  [ "$format" = PNG ] || work+=" $format"
  if [ "$tool" = magick ]; then
    peer="ImageMagick, one process"
    [ "$format" != PNG ] || { peer+=" (PNG zlib 7, adaptive)"; png=(png=7:all); }
  else
    peer="vipsthumbnail per size"
    [ "$format" != PNG ] || { peer+=" (PNG zlib 6, no filter)"; png=(png=6:none); }
  fi
  local options=()
  [ "$format" = PNG ] || options=(--quality 90)
  if [ "$preset" = android_drawable ] && [ "$tool" = vips ]; then
    # Five folders of the source's own size: the peer writes it once and copies it.
    row "$work" "vips pngsave once, copied to 5 folders (zlib 6, no filter)" \
      "\"\$KV\" resize \"$source\" --preset $preset --out \"\$O\"" \
      "vips copy \"$source\" \"\$P/0_${w}x$h.png$PNG_OPTIONS\" && for d in 1 2 3 4; do cp \"\$P/0_${w}x$h.png\" \"\$P/\${d}_${w}x$h.png\"; done" \
      ours_out=@json peer_out="0_*" ref=peer needs="$(item_of "$source")" png=6:none
    return
  fi
  row "$work" "$peer" \
    "\"\$KV\" resize \"$source\" --preset $preset --format $format ${options[*]} --out \"\$O\"" \
    "$(peer_sizes "$tool" "$source" "$ext" "${sizes[@]}")" ours_out=@json peer_out="0_*" ref=peer \
    needs="$(item_of "$source")" "${png[@]}"
}

resize_main() {
  set -euo pipefail
  cd "$(dirname "$0")/.."
  ROUNDS="${1:-5}"
  ONLY="${2:-}"
  local build="${BUILD_DIR:-build}" source preset tool
  . bench/lib.sh
  bench_prepare "$build"
  bench_begin bench/resize.sh
  for source in photo4096.png logo.svg; do
    local w=4096
    [ "$source" = logo.svg ] && w=1024
    for preset in ios_app_icon macos_app_icon android_app_icon ios_image_set android_drawable web_responsive; do
      preset_row "\$C/$source" "$w" "$w" "$preset" PNG vips
      # five copies of the source's size are no resize
      [ "$preset" = android_drawable ] || preset_row "\$C/$source" "$w" "$w" "$preset" PNG magick
    done
  done
  bench_end
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then resize_main "$@"; fi
