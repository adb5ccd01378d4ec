#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The bench harness's own arithmetic and bookkeeping (bench/lib.sh with kv_tree_peak): the median of per-round
# ratios, the alternating order, failed runs reported and never timed, and memory summed over a process tree.
#   harness_test.sh KV_TREE_PEAK
set -euo pipefail
. "$(dirname "$0")/../lib.sh"
METER="$1"
W="$(mktemp -d)"
trap 'rm -rf "$W"' EXIT
O="$W/o" P="$W/p" ROW_INDEX=0 ROW_SETUP_OURS="" ROW_SETUP_PEER=""
export O P
failures=0
expect() { # WHAT EXPECTED ACTUAL
  if [ "$2" != "$3" ]; then
    echo "FAIL: $1: expected '$2', got '$3'" >&2
    failures=$((failures + 1))
  fi
}

# Medians, and the median of per-round ratios rather than the ratio of each side's median: rounds of 1/1, 2/4
# and 10/5 have ratios 1, 0.5 and 2 (median 1), while the medians alone (2 and 4) would say 0.5.
expect "median of an odd count" 3 "$(median 5 1 3)"
expect "median of an even count" 2.5 "$(median 4 1 3 2)"
expect "median of ratios" 1 "$(median $(ratios "1 2 10" "1 4 5"))"
expect "a zero time counts as a millisecond" 2000 "$(median $(ratios "2" "0"))"

# The order alternates from round to round, and the first round's order from row to row.
log="$W/order"
paired 3 "echo ours >>'$log'; touch \"\$O/out\"" "echo peer >>'$log'; touch \"\$P/out\""
expect "first row's order" "ours peer peer ours ours peer" "$(tr '\n' ' ' <"$log" | sed 's/ $//')"
: >"$log"
paired 2 "echo ours >>'$log'; touch \"\$O/out\"" "echo peer >>'$log'; touch \"\$P/out\""
expect "second row's order" "peer ours ours peer" "$(tr '\n' ' ' <"$log" | sed 's/ $//')"
expect "runs that worked" "" "$PAIRED_FAILED"
: >"$log"
ROW_BUDGET=0 paired 3 "echo ours >>'$log'; touch \"\$O/out\"" "echo peer >>'$log'; touch \"\$P/out\""
expect "a row over its time budget stops after two rounds" 4 "$(wc -l <"$log")"

# A failed run stops the row and is reported with its status and reason, whichever side and wherever in a
# pipeline it fails.
paired 3 "true" "echo 'cannot read photo.png' >&2; exit 3"
expect "a failing peer" "peer exit 3: cannot read photo.png" "$PAIRED_FAILED"
paired 3 "false | cat" "true"
expect "a failure inside a pipeline" "ours exit 1" "$PAIRED_FAILED"
paired 1 "echo '{\"ok\":false,\"error\":\"no space left\"}'; exit 1" "true"
expect "our own error line" 'ours exit 1: "error":"no space left"' "$PAIRED_FAILED"

# Exiting 0 is not enough: an input of ours that failed, or fewer output files than the other side made (or
# none on both), fails the row.
paired 1 "echo '{\"ok\":false,\"error\":\"unreadable\"}'; touch \"\$O/out\"" "touch \"\$P/out\""
expect "a failed input in a run that exited 0" 'ours exit 1: "error":"unreadable"' "$PAIRED_FAILED"
paired 1 "touch \"\$O/a\"" "touch \"\$P/a\" \"\$P/b\""
expect "fewer outputs than the peer" "output files: ours 1, peer 2" "$PAIRED_FAILED"
paired 1 "true" "true"
expect "no outputs at all" "output files: ours 0, peer 0" "$PAIRED_FAILED"
paired 1 "mkdir \"\$O/set\" && touch \"\$O/set/a.png\" \"\$O/set/Contents.json\"" "touch \"\$P/a.png\""
expect "catalogue files are no outputs" "" "$PAIRED_FAILED"

# A peer's batch runs its plain sh script once for every file, on every core, with the file as $1 and the peer's
# folder as $0, whatever the file's name; one file whose script fails fails the run.
CORES=2
export CORES
mkdir -p "$W/in"
touch "$W/in/a.png" "$W/in/b c.png" "$W/in/d.png"
copy='cp "$1" "$0/${1##*/}.out"'
paired 1 "touch \"\$O/x\" \"\$O/y\" \"\$O/z\"" "$(each_file "$copy" "'$W/in'/*.png")"
expect "a batch's script ran for each file" "a.png.out b c.png.out d.png.out" "$(cd "$P" && ls | tr '\n' ' ' | sed 's/ $//')"
paired 1 "touch \"\$O/x\"" "$(per_file "$copy" "'$W/in/b c.png'")"
expect "one file's script" "b c.png.out" "$(ls "$P")"
paired 1 "touch \"\$O/x\"" "$(each_file 'case "$1" in *d.png) exit 4 ;; esac; touch "$0/${1##*/}"' "'$W/in'/*.png")"
expect "a file that fails in a batch" "peer exit 123" "$PAIRED_FAILED"

# The quantising peer keeps the original when pngquant leaves the file (98: not worth it; 99: out of range) and
# fails on any other status (a stand-in pngquant exits with the status its input's name asks for).
mkdir -p "$W/bin" "$W/q"
cat >"$W/bin/pngquant" <<'EOF'
#!/bin/sh
for last; do :; done
status="${last##*-}"; status="${status%.png}"
[ "$status" != 0 ] || echo quantised >"$(echo "$*" | sed 's/.*--output \([^ ]*\) .*/\1/')"
exit "$status"
EOF
chmod +x "$W/bin/pngquant"
for status in 0 98 99 1; do echo original >"$W/q/in-$status.png"; done
for case in "0 quantised" "98 original" "99 original" "1 failed"; do
  set -- $case
  PATH="$W/bin:$PATH" paired 1 "touch \"\$O/in-$1.png\"" "$(per_file "$(quantise_script 70-90)" "'$W/q/in-$1.png'")"
  if [ -n "$PAIRED_FAILED" ]; then got=failed; else got="$(cat "$P/in-$1.png")"; fi
  expect "pngquant exiting $1" "$2" "$got"
done

# A PNG row comes twice: each side's default coding, then ours (and only ours) told to code the peer's way.
ROUNDS=1
seen="$W/seen"
table="$(row "write a PNG" "peer" "echo \"ours \${KVENGINE_PNG_CODING:-default}\" >>'$seen'; touch \"\$O/a.png\"" \
  "echo \"peer \${KVENGINE_PNG_CODING:-default}\" >>'$seen'; touch \"\$P/a.png\"" png=6:none)"
expect "what ours was told" "ours default,ours 6:none" "$(grep '^ours' "$seen" | paste -sd,)"
expect "what the peer was told" "peer default,peer default" "$(grep '^peer' "$seen" | paste -sd,)"
expect "the two lines of a PNG row" "write a PNG [PNG: defaults]|write a PNG [PNG: ours zlib 6, filter none]" \
  "$(echo "$table" | sed -E 's/ {2,}.*//' | paste -sd'|')"

# The work folder is made outside the checkout, never inside it.
checkout="$(cd "$(dirname "$0")/../.." && pwd -P)"
made="$(cd "$checkout" && BENCH_WORK="$W" work_folder)"
expect "a work folder outside the checkout" "$W" "$(dirname "$made")"
expect "no work folder inside the checkout" "refused, none left" \
  "$(cd "$checkout" && BENCH_WORK="$checkout/bench" work_folder 2>/dev/null || echo "refused, $(ls -d bench/kv-bench.* 2>/dev/null || echo none) left")"

# Memory is the whole tree's at once: two processes holding 48 MB side by side weigh about twice one of them
# (tail keeps the last bytes it was asked for until its input ends). Each holds its 48 MB until all of its side
# hold theirs, then half a second more, so that the two overlap however a busy machine schedules them.
grow() { # FOLDER HOLDERS
  echo "{ head -c 48M /dev/zero; touch '$1/'\$BASHPID; until [ \$(ls '$1' | wc -l) -ge $2 ]; do sleep 0.05; done;" \
    "sleep 0.5; } | tail -c 48M >/dev/null"
}
mkdir "$W/ours_full" "$W/peer_full"
paired 1 "$(grow "$W/ours_full" 2) & $(grow "$W/ours_full" 2); wait; touch \"\$O/out\"" \
  "$(grow "$W/peer_full" 1); touch \"\$P/out\""
[ "$PAIRED_OURS_MB" -ge 90 ] && [ "$PAIRED_PEER_MB" -ge 45 ] && [ "$PAIRED_PEER_MB" -lt 70 ] ||
  { echo "FAIL: tree memory: two processes $PAIRED_OURS_MB MB, one $PAIRED_PEER_MB MB" >&2; failures=$((failures + 1)); }

[ "$failures" -eq 0 ] && echo "bench harness: all checks passed"
exit "$failures"
