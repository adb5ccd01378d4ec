#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Dummy file benchmark: the largest TXT, DOCX and PDF (1000 MiB) written by `kvengine dummy`, against `dd bs=1M`
# of the same number of bytes from /dev/zero into the same folder (with and without a final sync, since our
# writers flush their files to disk before naming them); 1,000,000 rows of CSV and JSON in the default
# schema, with rows per second and peak memory; and a batch of 9,999 documents of 1 KB through the tool's model
# with its real settings store (lists beside it, temporaries recorded), against a plain loop writing the same
# number of files with fsync and rename (bench/dummy_batch); and batches of 1,000 and 9,999 documents of 1 KB made
# through the application's main window (offscreen, started with its Generate button, the tool's screen
# showing) against the same batch through the model alone, with 0 and 10,000 files already listed
# (bench/dummy_window), with what the table did per finished file over the first and the last tenth of the
# batch. Targets: at most 1.2 times dd's time; at least 500,000 rows a second, with memory below 64 MiB
# beyond the value cache; the batch within 2 times the loop; the window within 1.5 times the model at any list
# length, its work per file the same at the start and the end of a batch.
#
# Times include starting the program (about half a second here) and, for CSV and JSON, filling the value cache.
#
# Usage: bench/dummy.sh [BUILD_DIR] [WORK_DIR] [BATCH_ROUNDS]   (default: build, a new folder under build, 5;
# needs /usr/bin/time). DUMMY_BENCH=batch runs only the batch, DUMMY_BENCH=window only the window's batches.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
kvengine="$build/bench/kvengine"
[ -x "$kvengine" ] || { echo "no $kvengine: build the project first" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time missing: scripts/bootstrap.sh --bench" >&2; exit 2; }
export QT_QPA_PLATFORM=offscreen

# On the build's disk rather than a memory-backed /tmp, so that both sides really write.
work="$(mktemp -d "${2:-$build}/dummy-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
size=1048576000

# Prints "<seconds> <peak KiB>" of the best of three runs of a command (the disk is shared and noisy); the
# command's output goes to $work/out, and $cleanup runs after each run.
cleanup=true
measure() {
  local best=""
  for _ in 1 2 3; do
    /usr/bin/time -f "%e %M" -o "$work/time" "$@" >"$work/out" 2>/dev/null
    if [ -z "$best" ] || awk -v a="$(cut -d' ' -f1 "$work/time")" -v b="${best%% *}" 'BEGIN { exit !(a < b) }'; then
      best="$(cat "$work/time")"
    fi
    $cleanup
  done
  echo "$best"
}

seconds_of() { echo "$1" | cut -d' ' -f1; }
# The median of the numbers given as arguments.
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

# The batch: model and loop alternately, each round in fresh folders; medians and their ratio.
batch_files=9999
batch_rounds="${3:-5}"
batch_bench="$build/bench/dummy_batch_bench"
run_batch() {
  [ -x "$batch_bench" ] || { echo "no $batch_bench: build the project first" >&2; return; }
  local model=() loop=() listed=0 line
  for _ in $(seq "$batch_rounds"); do
    rm -rf "$work/batch"; mkdir -p "$work/batch"
    line="$("$batch_bench" model "$work/batch" "$batch_files" 1 2>/dev/null | tail -1)"
    model+=("$(echo "$line" | sed -E 's/.*"seconds":([0-9.]+).*/\1/')")
    listed="$(echo "$line" | sed -E 's/.*"list_bytes":([0-9]+).*/\1/')"
    rm -rf "$work/batch"; mkdir -p "$work/batch"
    line="$("$batch_bench" loop "$work/batch" "$batch_files" 1 2>/dev/null | tail -1)"
    loop+=("$(echo "$line" | sed -E 's/.*"seconds":([0-9.]+).*/\1/')")
  done
  rm -rf "$work/batch"
  local m l
  m="$(median "${model[@]}")"
  l="$(median "${loop[@]}")"
  echo "batch of $batch_files x 1 KB TXT through the model: ${m}s (median of $batch_rounds: ${model[*]}), plain loop" \
       "with fsync and rename ${l}s (${loop[*]}): $(ratio "$m" "$l")x; list store written $listed bytes" \
       "($(( listed / batch_files )) per file); load $(cut -d' ' -f1-3 /proc/loadavg)"
}
# The batch in the window against the model alone: for each size and list length, the median of the rounds.
window_bench="$build/bench/dummy_window_bench"
field() { echo "$1" | sed -E "s/.*\"$2\":([0-9.]+).*/\1/"; }
run_window() {
  [ -x "$window_bench" ] || { echo "no $window_bench: build the project first" >&2; return; }
  local files listed mode line window=() model=() first last
  for files in 1000 9999; do
    for listed in 0 10000; do
      window=(); model=()
      for _ in $(seq "${WINDOW_ROUNDS:-3}"); do
        for mode in model window; do
          rm -rf "$work/window"; mkdir -p "$work/window"
          line="$("$window_bench" "$mode" "$work/window" "$files" "$listed" 1 2>/dev/null | tail -1)"
          if [ "$mode" = window ]; then
            window+=("$(field "$line" seconds)")
            first="$(field "$line" view_work_first)"; last="$(field "$line" view_work_last)"
          else
            model+=("$(field "$line" seconds)")
          fi
        done
      done
      rm -rf "$work/window"
      local w m
      w="$(median "${window[@]}")"
      m="$(median "${model[@]}")"
      echo "batch of $files x 1 KB TXT beside $listed listed: window ${w}s (${window[*]}), model ${m}s" \
           "(${model[*]}): $(ratio "$w" "$m")x; table work per file ${first} at the start, ${last} at the end;" \
           "load $(cut -d' ' -f1-3 /proc/loadavg)"
    done
  done
}
if [ "${DUMMY_BENCH:-}" = batch ]; then
  run_batch
  exit 0
fi
if [ "${DUMMY_BENCH:-}" = window ]; then
  run_window
  exit 0
fi

cleanup="rm -f $work/floor.bin"
floor="dd if=/dev/zero of='$work/floor.bin' bs=1M count=$size iflag=count_bytes status=none"
floor_plain="$(seconds_of "$(measure sh -c "$floor")")"
floor_synced="$(seconds_of "$(measure sh -c "$floor && sync '$work/floor.bin'")")"
echo "dd bs=1M of $size bytes: ${floor_plain}s, with sync ${floor_synced}s"

for format in TXT DOCX PDF; do
  mkdir -p "$work/$format"
  "$kvengine" dummy --format "$format" --size "$size" --out "$work/$format" >/dev/null 2>&1
  written="$(stat -c %s "$work/$format"/dummy_* 2>/dev/null || echo 0)"
  cleanup="rm -f $work/$format/dummy_*"
  $cleanup
  result="$(measure "$kvengine" dummy --format "$format" --size "$size" --out "$work/$format")"
  t="$(seconds_of "$result")"
  echo "$format $size bytes: ${t}s (written $written bytes), $(ratio "$t" "$floor_plain")x dd," \
       "$(ratio "$t" "$floor_synced")x dd+sync, peak $(( $(echo "$result" | cut -d' ' -f2) / 1024 )) MiB"
  rm -rf "$work/$format"
done

rows=1000000
for format in CSV JSON; do
  mkdir -p "$work/$format"
  "$kvengine" dummy --format "$format" --rows "$rows" --out "$work/$format" >/dev/null 2>&1
  written="$(stat -c %s "$work/$format"/dummy_* 2>/dev/null || echo 0)"
  cleanup="rm -f $work/$format/dummy_*"
  $cleanup
  result="$(measure "$kvengine" dummy --format "$format" --rows "$rows" --out "$work/$format")"
  t="$(seconds_of "$result")"
  echo "$format $rows rows: ${t}s, $(awk -v r="$rows" -v t="$t" 'BEGIN { printf "%d", (t > 0 ? r / t : 0) }') rows/s," \
       "$written bytes, peak $(( $(echo "$result" | cut -d' ' -f2) / 1024 )) MiB"
  rm -rf "$work/$format"
done

run_batch
run_window
