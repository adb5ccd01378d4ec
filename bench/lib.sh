# SPDX-License-Identifier: MIT
# Helpers the bench scripts share (sourced, not run): timed runs with peak memory, paired repeats with their
# median, bytes and PSNR. Needs GNU time and ImageMagick's compare (scripts/bootstrap.sh --bench).

compare_im="$(command -v compare-im6.q16 || command -v compare || true)"
convert_im="$(command -v convert-im6.q16 || command -v convert || true)"

# run_once FILE command...: runs the command, writes "seconds peak_kib" to FILE.
run_once() {
  local file="$1"; shift
  /usr/bin/time -f '%e %M' -o "$file" "$@" >/dev/null 2>&1 || true
  tail -1 "$file" >"$file.last" && mv "$file.last" "$file"
}

# median NUMBERS...
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# paired ROUNDS OURS_SETUP OURS_CMD PEER_SETUP PEER_CMD: runs ours and the peer alternately ROUNDS times (each
# setup, e.g. clearing its output folder, runs untimed before its command; commands are strings for bash -c).
# Sets PAIRED_OURS_S, PAIRED_PEER_S (medians) and PAIRED_OURS_KIB, PAIRED_PEER_KIB (largest peaks).
paired() {
  local rounds="$1" ours_setup="$2" ours="$3" peer_setup="$4" peer="$5" t ours_s=() peer_s=() ok=0 pk=0
  t="$(mktemp)"
  for _ in $(seq "$rounds"); do
    bash -c "$ours_setup"; run_once "$t" bash -c "$ours"; read -r s k <"$t"; ours_s+=("$s"); [ "$k" -gt "$ok" ] && ok=$k
    bash -c "$peer_setup"; run_once "$t" bash -c "$peer"; read -r s k <"$t"; peer_s+=("$s"); [ "$k" -gt "$pk" ] && pk=$k
  done
  rm -f "$t"
  PAIRED_OURS_S=$(median "${ours_s[@]}"); PAIRED_PEER_S=$(median "${peer_s[@]}")
  PAIRED_OURS_KIB=$ok; PAIRED_PEER_KIB=$pk
}

# bytes FOLDER...: total bytes of the files below.
bytes() { find "$@" -type f -printf '%s\n' 2>/dev/null | awk '{ s += $1 } END { print s + 0 }'; }

# psnr A B: PSNR in dB of image A against B (99 when identical, "-" when they cannot be compared).
psnr() {
  local out status=0
  out=$("$compare_im" -metric PSNR "$1" "$2" null: 2>&1) || status=$?
  [ "$status" -le 1 ] || { echo -; return; } # 2: unreadable files or different sizes
  case "$out" in inf*) echo 99 ;; *) printf '%.1f' "$(echo "$out" | grep -oE '^[0-9.]+' || echo 0)" ;; esac
}

# mean_psnr FOLDER INPUTS...: mean PSNR of the files in FOLDER against the inputs of the same base name
# ("-" when none can be compared).
mean_psnr() {
  local folder="$1" total=0 n=0 p in out
  shift
  for in in "$@"; do
    out="$(find "$folder" -type f -name "$(basename "${in%.*}").*" | head -1)"
    [ -n "$out" ] || continue
    p=$(psnr "$out" "$in"); [ "$p" = - ] && continue
    total=$(awk -v a="$total" -v b="$p" 'BEGIN { print a + b }'); n=$((n + 1))
  done
  awk -v t="$total" -v n="$n" 'BEGIN { if (n) printf "%.1f", t / n; else print "-" }'
}

# range QUALITY: the pngquant quality range the engine asks for at that quality.
range() {
  awk -v q="$1" 'BEGIN { if (q >= 90) print "80-100"; else if (q >= 70) print "70-90"; else if (q >= 50) print "50-80";
                         else if (q >= 30) print "30-70"; else print "20-60" }'
}

# ratio A B: A / B with two decimals.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
