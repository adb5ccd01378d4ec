#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Values per second of every field kind and rows per second of the default CSV schema: our fake-data generator
# beside faker-js (installed from npm into a temporary folder) on this machine. The two run in turns, ROUNDS
# times each (ours, then faker-js, then ours again, ...), and each kind keeps its best rate on each side, so
# that other work on a shared machine weighs on both alike and a busy moment does not decide a figure. Prints
# the ratio of every kind, the geometric mean and the lowest ratio, and the load average before and after.
# Usage: bench/mimicore/compare.sh [build dir, default build] [seconds per measurement, default 0.3] [rounds, 3]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../../build}" && pwd)"
seconds="${2:-0.3}"
rounds="${3:-3}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm init -y >/dev/null && npm install --silent --no-audit --no-fund @faker-js/faker >/dev/null)
cp "$here/fakerjs_bench.mjs" "$work/"
version="$(node -p "require('$work/node_modules/@faker-js/faker/package.json').version")"

load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
for round in $(seq "$rounds"); do
  "$build/bench/mimicore_bench" "$seconds" >"$work/ours.$round.tsv"
  node "$work/fakerjs_bench.mjs" "$seconds" >"$work/theirs.$round.tsv"
done
load_after="$(cut -d' ' -f1-3 /proc/loadavg)"

# Best of the rounds per kind, in the order the kinds were measured.
best() { awk -F'\t' '!($1 in rate) { order[++n] = $1 } $2 > rate[$1] { rate[$1] = $2 }
                     END { for (i = 1; i <= n; i++) printf "%s\t%s\n", order[i], rate[order[i]] }' "$@"; }
best "$work"/ours.*.tsv >"$work/ours.tsv"
best "$work"/theirs.*.tsv >"$work/theirs.tsv"

echo "$(nproc) cores; load average before ${load_before}, after ${load_after}; best of $rounds rounds of ${seconds}s"
awk -F'\t' -v version="$version" '
  NR == FNR { theirs[$1] = $2; next }
  FNR == 1 { printf "%-30s %15s %15s %9s\n", "kind", "mimicore/s", "faker-js " version "/s", "ratio" }
  {
    if ($1 in theirs && theirs[$1] > 0) {
      ratio = $2 / theirs[$1]
      printf "%-30s %15.0f %15.0f %8.1fx\n", $1, $2, theirs[$1], ratio
      if ($1 != "csvDefaultSchemaRow") { n++; logsum += log(ratio); if (min == "" || ratio < min) { min = ratio; minName = $1 } }
    } else {
      printf "%-30s %15.0f %15s %9s\n", $1, $2, "-", "-"
    }
  }
  END { printf "\n%d kinds compared: geometric mean %.1fx, lowest %.1fx (%s)\n", n, exp(logsum / n), min, minName }
' "$work/theirs.tsv" "$work/ours.tsv"
