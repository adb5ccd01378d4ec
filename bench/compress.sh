#!/usr/bin/env bash
# Compares `kvengine compress` with the same tools run directly, in parallel on all cores, over a corpus this
# script makes (PNG screenshots and illustrations, JPEG photos, some WebP and HEIC, 0.5 to 12 MP).
# Both sides run one thread per file (pngquant's OpenMP held to one thread). Runs are paired and repeated; reports
# the median wall times and their ratio, the bytes saved, the peak memory of each side (GNU time) and the mean
# PSNR of each side's outputs against their inputs.
#   bench/compress.sh [QUALITY] [ROUNDS]   (default 80, 3; the corpus is kept in $BUILD_DIR/bench-corpus/compress)
set -euo pipefail
cd "$(dirname "$0")/.."
quality="${1:-80}"
rounds="${2:-3}"
build="${BUILD_DIR:-build}"
jobs="$(nproc)"

bash scripts/bootstrap.sh --bench
[ -x "$build/bench/kvengine" ] || bash scripts/build.sh
. bench/lib.sh
export OMP_NUM_THREADS=1
kvengine="$(realpath "$build/bench/kvengine")"
corpus="$(realpath -m "$build/bench-corpus/compress")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# ---- corpus ---------------------------------------------------------------------------------------------
make_corpus() {
  rm -rf "$corpus"
  mkdir -p "$corpus/raw" "$corpus/in"
  python3 - "$corpus/raw" <<'PY'
import random, struct, sys, zlib
out = sys.argv[1]
sizes = [(800, 600), (1280, 800), (1600, 1000), (1920, 1080), (2560, 1440), (2880, 1800), (3264, 2448), (4000, 3000)]

def png(path, w, h, rows):
    raw = b"".join(b"\0" + r for r in rows)
    chunk = lambda t, d: struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))

def screenshot(seed, w, h):
    # Flat panels, bars and text-like strokes: few colours, long runs.
    rnd = random.Random(seed)
    palette = [bytes(rnd.randrange(256) for _ in range(3)) for _ in range(12)]
    bands = []
    y = 0
    while y < h:
        height = rnd.randrange(12, 120)
        cuts = sorted(rnd.sample(range(1, w), 6))
        spans = list(zip([0] + cuts, cuts + [w]))
        row = b"".join(palette[rnd.randrange(12)] * (b - a) for a, b in spans)
        text = bytearray(row)
        for x in range(rnd.randrange(w // 4), w - 2, rnd.randrange(5, 11)):
            text[3 * x:3 * x + 6] = palette[0] * 2
        for i in range(min(height, h - y)):
            bands.append(bytes(text) if 4 <= i % 16 <= 9 else row)
        y += height
    return bands

def photo(seed, w, h):
    # Smooth light with grain: texture rows re-used, each shifted in brightness by a C-speed table lookup.
    rnd = random.Random(seed)
    textures = []
    for _ in range(48):
        base = rnd.randrange(60, 190)
        row = bytearray()
        v = [base, base, base]
        for x in range(w):
            for c in range(3):
                v[c] = max(0, min(255, v[c] + rnd.randrange(-6, 7) + (x % 97 == 0) * rnd.randrange(-30, 31)))
            row += bytes(v)
        textures.append(bytes(row))
    tables = [bytes(max(0, min(255, i + d)) for i in range(256)) for d in range(-64, 65)]
    rows = []
    for y in range(h):
        shift = int(64 * ((y / h) * 2 - 1))
        rows.append(textures[(y * 7 + y // 13) % 48].translate(tables[shift + 64]))
    return rows

for i in range(16):
    w, h = sizes[i % len(sizes)]
    png(f"{out}/shot{i:02d}.png", w, h, screenshot(i, w, h))
    rows = photo(100 + i, w, h)
    with open(f"{out}/photo{i:02d}.ppm", "wb") as f:
        f.write(b"P6 %d %d 255\n" % (w, h) + b"".join(rows))
PY
  for i in $(seq -w 0 15); do
    cp "$corpus/raw/shot$i.png" "$corpus/in/shot$i.png"
    cjpeg -quality 95 -outfile "$corpus/in/photo$i.jpg" "$corpus/raw/photo$i.ppm"
  done
  for i in 00 03 06 09; do
    cwebp -quiet -q 95 "$corpus/in/photo$i.jpg" -o "$corpus/in/photo$i.webp"
    heif-enc -q 95 -o "$corpus/in/photo$i.heic" "$corpus/in/photo$i.jpg" >/dev/null
  done
  rm -rf "$corpus/raw"
}
[ -d "$corpus/in" ] && [ "$(ls "$corpus/in" | wc -l)" -eq 40 ] || make_corpus
inputs=("$corpus"/in/*)
input_bytes=$(du -cb "${inputs[@]}" | tail -1 | cut -f1)

# ---- peers: the same tools with the same settings, all cores ------------------------------------------
cat > "$work/peer.sh" <<PEER
#!/usr/bin/env bash
set -euo pipefail
in="\$1"; out="$work/peers/\$(basename "\$1")"
case "\$in" in
  *.png)  pngquant --quality=$(range "$quality") --output "\$out" --force --speed=3 --strip "\$in" ;;
  *.jpg)  djpeg "\$in" | cjpeg -progressive -optimize -quality ${quality%.*} -outfile "\$out" ;;
  *.webp) cwebp -quiet -q $quality "\$in" -o "\$out" ;;
  *.heic) tmp="\$(mktemp --suffix=.y4m)"; heif-convert "\$in" "\$tmp" >/dev/null  # raw pixels, as ours decodes
          heif-enc -q ${quality%.*} -o "\$out" "\$tmp" >/dev/null; rm -f "\$tmp" ;;
esac
PEER
chmod +x "$work/peer.sh"
mkdir -p "$work/peers" "$work/engine"

paired "$rounds" "rm -rf '$work/engine'; mkdir -p '$work/engine'" \
  "'$kvengine' compress ${inputs[*]} --quality '$quality' --out '$work/engine' >'$work/engine.out'" \
  "rm -rf '$work/peers'; mkdir -p '$work/peers'" \
  "printf '%s\\0' ${inputs[*]} | xargs -0 -n1 -P $jobs '$work/peer.sh'"

engine_ok=$(grep -c '"ok":true' "$work/engine.out" || true)
engine_bytes=$(bytes "$work/engine")
peer_count=$(find "$work/peers" -type f | wc -l)
peer_bytes=$(bytes "$work/peers")

printf '\ncompress benchmark: %d files (%s bytes), quality %s, %d cores, median of %d paired runs\n' "${#inputs[@]}" \
  "$input_bytes" "$quality" "$jobs" "$rounds"
printf '%-22s %10s %10s %14s %14s %10s\n' side files_ok wall_s bytes_saved peak_rss_kib psnr_db
printf '%-22s %10s %10s %14s %14s %10s\n' "kvengine compress" "$engine_ok" "$PAIRED_OURS_S" \
  "$((input_bytes - engine_bytes))" "$PAIRED_OURS_KIB" "$(mean_psnr "$work/engine" "${inputs[@]}")"
printf '%-22s %10s %10s %14s %14s %10s\n' "tools in parallel" "$peer_count" "$PAIRED_PEER_S" \
  "$((input_bytes - peer_bytes))" "$PAIRED_PEER_KIB" "$(mean_psnr "$work/peers" "${inputs[@]}")"
echo "wall-time ratio (kvengine / tools): $(ratio "$PAIRED_OURS_S" "$PAIRED_PEER_S")"
echo "(peak RSS of the tools side is that of its largest single process; kvengine's is the whole process)"
grep '"ok":false' "$work/engine.out" | head -5 || true
