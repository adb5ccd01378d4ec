#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Values per second of every field kind and rows per second of the default CSV schema: our fake-data generator
# beside faker-js (installed from npm into a temporary folder) on this machine. Both benches stay running and
# take turns kind by kind: each kind is measured ROUNDS times on each side, the two sides one right after the
# other (which side goes first alternates), and each side keeps its best rate, so that other work on a shared
# machine weighs on both alike and no busy moment decides a figure. Prints the ratio of every kind, the
# geometric mean and the lowest ratio, and the load average before and after.
# Usage: bench/mimicore/compare.sh [build dir, default build] [seconds per measurement, default 0.3] [rounds, 3]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../../build}" && pwd)"
seconds="${2:-0.3}"
rounds="${3:-3}"

work="$(mktemp -d)"
cleanup() {
  exec 3>&- 4<&- 5>&- 6<&- 2>/dev/null || true
  [ -n "${ours_pid:-}" ] && kill "$ours_pid" 2>/dev/null
  [ -n "${theirs_pid:-}" ] && kill "$theirs_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
(cd "$work" && npm init -y >/dev/null && npm install --silent --no-audit --no-fund @faker-js/faker >/dev/null)
cp "$here/fakerjs_bench.mjs" "$work/"
version="$(node -p "require('$work/node_modules/@faker-js/faker/package.json').version")"

ours=("$build/bench/mimicore_bench" "$seconds")
theirs=(node "$work/fakerjs_bench.mjs" "$seconds")
"${ours[@]}" --list >"$work/ours.names"
"${theirs[@]}" --list >"$work/theirs.names"

mkfifo "$work/ours.in" "$work/ours.out" "$work/theirs.in" "$work/theirs.out"
"${ours[@]}" - <"$work/ours.in" >"$work/ours.out" & ours_pid=$!
"${theirs[@]}" - <"$work/theirs.in" >"$work/theirs.out" & theirs_pid=$!
exec 3>"$work/ours.in" 4<"$work/ours.out" 5>"$work/theirs.in" 6<"$work/theirs.out"

ask_ours() { echo "$1" >&3; read -r line <&4; echo "$line" >>"$work/ours.tsv"; }
ask_theirs() { echo "$1" >&5; read -r line <&6; echo "$line" >>"$work/theirs.tsv"; }

load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
for round in $(seq "$rounds"); do
  while read -r kind; do
    if ! grep -qx "$kind" "$work/theirs.names"; then
      ask_ours "$kind"
    elif [ $((round % 2)) -eq 1 ]; then
      ask_ours "$kind"; ask_theirs "$kind"
    else
      ask_theirs "$kind"; ask_ours "$kind"
    fi
  done <"$work/ours.names"
done
load_after="$(cut -d' ' -f1-3 /proc/loadavg)"

# Best of the rounds per kind, in the order the kinds were measured.
best() { awk -F'\t' '!($1 in rate) { order[++n] = $1 } $2 > rate[$1] { rate[$1] = $2 }
                     END { for (i = 1; i <= n; i++) printf "%s\t%s\n", order[i], rate[order[i]] }' "$1"; }
best "$work/ours.tsv" >"$work/ours.best"
best "$work/theirs.tsv" >"$work/theirs.best"

echo "$(nproc) cores; load average before ${load_before}, after ${load_after}; best of $rounds turns of ${seconds}s a side"
awk -F'\t' -v version="$version" '
  NR == FNR { theirs[$1] = $2; next }
  FNR == 1 { printf "%-30s %15s %15s %9s\n", "kind", "mimicore/s", "faker-js " version "/s", "ratio" }
  {
    if ($1 in theirs && theirs[$1] > 0) {
      ratio = $2 / theirs[$1]
      printf "%-30s %15.0f %15.0f %8.1fx\n", $1, $2, theirs[$1], ratio
      if ($1 != "csvDefaultSchemaRow") {
        n++; logsum += log(ratio)
        if (min == "" || ratio < min) { min = ratio; minName = $1 }
      }
    } else {
      printf "%-30s %15.0f %15s %9s\n", $1, $2, "-", "-"
    }
  }
  END { printf "\n%d kinds compared: geometric mean %.1fx, lowest %.1fx (%s)\n", n, exp(logsum / n), min, minName }
' "$work/theirs.best" "$work/ours.best"
