#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Dummy file benchmark on the bench harness (bench/lib.sh): paired rounds of ours and of another program doing
# the same work into the same work folder, their order alternating, so that the machine's load and the disk's
# moods fall on both sides alike:
#   - the largest TXT, DOCX and PDF (1000 MiB) by `kvengine dummy`, against `dd bs=1M` of as many bytes from
#     /dev/zero followed by `sync` of the file (our writers flush their files to disk before naming them): a floor;
#   - 1,000,000 rows of CSV and JSON in the default schema, against dd of as many bytes and sync (a floor), with
#     our rows per second;
#   - a batch of 9,999 documents of 1 KB through the tool's model with its real settings store (lists beside
#     it, temporaries recorded; bench/dummy_batch), against a Perl loop writing the same 9,999 files of as many
#     bytes, each to a temporary file, flushed to disk (fsync) and renamed into place;
# then batches of 1,000 and 9,999 documents of 1 KB made through the application's main window (offscreen,
# started with its Generate button, the tool's screen showing) against the same batch through the model alone,
# with 0 and 10,000 files already listed (bench/dummy_window), with what the table did per finished file over the
# first and the last tenth of the batch (ours against ours: the window's cost).
# Targets: at most 1.2 times dd's time; at least 500,000 rows a second, with memory below 64 MiB beyond the value
# cache; the batch within 2 times the loop; the window within 1.5 times the model at any list length, its work
# per file the same at the start and the end of a batch.
#
# Times include starting the program (about half a second here) and, for CSV and JSON, filling the value cache.
#
# Usage: bench/dummy.sh [ROUNDS] [PATTERN]   (default 5; PATTERN, a grep -E pattern, picks rows by their work).
# The work folder is made in $BENCH_WORK (default $TMPDIR or /tmp), outside the checkout; it must be on a disk,
# not in memory, for both sides to really write. BUILD_DIR (default build) holds the build.
# DUMMY_BENCH=batch runs only the batch, DUMMY_BENCH=window only the window's batches.
set -euo pipefail
cd "$(dirname "$0")/.."
ROUNDS="${1:-5}"
ONLY="${2:-}"
build="${BUILD_DIR:-build}"
for program in dummy_batch_bench dummy_window_bench; do
  [ -x "$build/bench/$program" ] || { echo "no $build/bench/$program: build the project first" >&2; exit 2; }
done
. bench/lib.sh
bench_init "$build"
BATCH="$(realpath "$build/bench/dummy_batch_bench")"
WINDOW="$(realpath "$build/bench/dummy_window_bench")"
export BATCH
filesystem="$(stat -f -c %T "$W")"
[ "$filesystem" != tmpfs ] || echo "warning: $W is in memory (tmpfs): flushing to disk costs nothing there" >&2

# The batch: 9,999 documents of 1 KB (1000 bytes each, as ours writes them).
batch_files=9999
# The outside loop: each file written to a temporary file, flushed to disk and renamed into place.
write_loop='use Fcntl; use IO::Handle;
my ($dir, $count, $size) = @ARGV; my $bytes = "x" x $size;
for my $i (1 .. $count) {
  my $temporary = "$dir/.dummy_$i.tmp";
  sysopen(my $file, $temporary, O_WRONLY | O_CREAT | O_EXCL, 0644) or die "$temporary: $!\n";
  syswrite($file, $bytes) == $size or die "$temporary: $!\n";
  $file->sync or die "$temporary: $!\n";
  close($file) or die "$temporary: $!\n";
  rename($temporary, "$dir/dummy_1KB_$i.txt") or die "$temporary: $!\n";
}'
run_batch() {
  row "dummy batch of $batch_files x 1 KB TXT through the model" "perl loop: write, fsync, rename each file" \
    "\"\$BATCH\" \"\$W/state\" \"\$O\" $batch_files 1" "perl -e $(printf %q "$write_loop") \"\$P\" $batch_files 1000" \
    setup_ours='rm -rf "$W/state"'
  local listed
  listed="$(grep -o '"list_bytes":[0-9]*' "$W/ours.out" 2>/dev/null | cut -d: -f2)"
  [ -z "$listed" ] || echo "  the model's list store wrote $listed bytes ($((listed / batch_files)) per file)"
}

# The batch in the window against the model alone (both ours): for each size and list length, paired rounds
# whose order alternates, the median of the per-round ratios.
field() { echo "$1" | sed -E "s/.*\"$2\":([0-9.]+).*/\1/"; }
run_window() {
  local files listed mode line window model first last round ratios
  for files in 1000 9999; do
    for listed in 0 10000; do
      window="" model="" ratios=()
      for round in $(seq "$ROUNDS"); do
        for mode in $( [ $((round % 2)) -eq 1 ] && echo model window || echo window model); do
          rm -rf "$W/window"; mkdir -p "$W/window"
          line="$("$WINDOW" "$mode" "$W/window" "$files" "$listed" 1 2>/dev/null | tail -1)"
          if [ "$mode" = window ]; then
            window+="$(field "$line" seconds) "
            first="$(field "$line" view_work_first)"; last="$(field "$line" view_work_last)"
          else
            model+="$(field "$line" seconds) "
          fi
        done
      done
      rm -rf "$W/window"
      echo "batch of $files x 1 KB TXT beside $listed listed: window $(median $window)s ($window), model" \
           "$(median $model)s ($model): $(ratio "$(median $(ratios "$window" "$model"))" 1)x; table work per file" \
           "${first} at the start, ${last} at the end; load $(load)"
    done
  done
}

if [ "${DUMMY_BENCH:-}" = window ]; then
  run_window
  exit 0
fi
bench_begin "bench/dummy.sh in $W ($filesystem)"
if [ "${DUMMY_BENCH:-}" != batch ]; then
  size=1048576000
  for format in TXT DOCX PDF; do
    row "dummy $format of 1000 MiB (floor)" "dd bs=1M from /dev/zero, sync" \
      "\"\$KV\" dummy --format $format --size $size --out \"\$O\"" \
      "dd if=/dev/zero of=\"\$P/dummy_1.${format,,}\" bs=1M count=$size iflag=count_bytes status=none && sync \"\$P/dummy_1.${format,,}\""
  done
  rows=1000000
  for format in CSV JSON; do
    [ -z "$ONLY" ] || echo "dummy $format" | grep -qE -- "$ONLY" || continue
    mkdir -p "$W/rows" && "$KV" dummy --format "$format" --rows "$rows" --out "$W/rows" >/dev/null 2>&1
    rows_bytes="$(bytes "$W/rows")"; rm -rf "$W/rows"
    row "dummy $format of 1,000,000 rows (floor)" "dd bs=1M as many bytes, sync" \
      "\"\$KV\" dummy --format $format --rows $rows --out \"\$O\"" \
      "dd if=/dev/zero of=\"\$P/dummy_1.${format,,}\" bs=1M count=$rows_bytes iflag=count_bytes status=none && sync \"\$P/dummy_1.${format,,}\""
    [ -n "$PAIRED_FAILED" ] ||
      echo "  $format: $(awk -v r="$rows" -v t="$PAIRED_OURS_S" 'BEGIN { printf "%d", (t > 0 ? r / t : 0) }') rows/s, start-up included"
  done
fi
[ -n "$ONLY" ] && ! echo "dummy batch" | grep -qE -- "$ONLY" || run_batch
bench_end
[ -n "${DUMMY_BENCH:-}" ] || [ -n "$ONLY" ] || run_window
