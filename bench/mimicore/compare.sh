#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Values per second of every field kind and rows per second of the default CSV schema: our fake-data generator
# beside faker-js (installed from npm into a temporary folder) on this machine, in one run.
# Usage: bench/mimicore/compare.sh [build dir, default build] [seconds per measurement, default 0.3]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../../build}" && pwd)"
seconds="${2:-0.3}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm init -y >/dev/null && npm install --silent --no-audit --no-fund @faker-js/faker >/dev/null)
cp "$here/fakerjs_bench.mjs" "$work/"

"$build/bench/mimicore_bench" "$seconds" >"$work/ours.tsv"
node "$work/fakerjs_bench.mjs" "$seconds" >"$work/theirs.tsv"
version="$(node -p "require('$work/node_modules/@faker-js/faker/package.json').version")"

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
