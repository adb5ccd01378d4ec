#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Values per second of every field kind and rows per second of the default CSV schema: our fake-data generator
# beside faker-js (installed from npm into a temporary folder) on this machine. The two take turns kind by kind:
# each kind is measured ROUNDS times on each side, the two sides one right after the other (which side goes first
# alternates), and the two are compared turn by turn, so that other work on a shared machine weighs on both alike
# and no busy moment decides a figure; a kind's ratio is the median of its turns' ratios. Every turn of every kind
# is a fresh process on each side that runs the kind once to warm it (its JIT, its caches) and then measures it:
# no kind is timed cold, nor in a process that earlier kinds have slowed. Prints the ratio of every kind, the
# geometric mean and the lowest ratio, the load average before and after; then the document writer's cost per
# date cell and the rows per second of 999-row documents through the document writer and through kvengine dummy,
# beside the generator's own rows.
# Usage: bench/mimicore/compare.sh [build dir, default build] [seconds per measurement, default 0.3] [rounds, 5]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../../build}" && pwd)"
seconds="${2:-0.3}"
rounds="${3:-5}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm init -y >/dev/null && npm install --silent --no-audit --no-fund @faker-js/faker >/dev/null)
cp "$here/fakerjs_bench.mjs" "$work/"
version="$(node -p "require('$work/node_modules/@faker-js/faker/package.json').version")"

ours=("$build/bench/mimicore_bench" "$seconds")
theirs=(node "$work/fakerjs_bench.mjs" "$seconds")
"${ours[@]}" --list >"$work/ours.names"
"${theirs[@]}" --list >"$work/theirs.names"

# One turn of a kind: a fresh process asked for the kind twice; the first answer warms it and is dropped.
ask_ours() { printf '%s\n%s\n' "$1" "$1" | "${ours[@]}" - | tail -n 1 >>"$work/ours.tsv"; }
ask_theirs() { printf '%s\n%s\n' "$1" "$1" | "${theirs[@]}" - | tail -n 1 >>"$work/theirs.tsv"; }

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

# Per kind, the median of each turn's ratio (ours over faker-js's, measured one right after the other) and each
# side's median rate for reading, in the order the kinds were measured.
echo "$(nproc) cores; load average before ${load_before}, after ${load_after}; median of $rounds paired turns of ${seconds}s a side"
awk -F'\t' -v version="$version" '
  function median(list,    values, count, i, j, swap) {
    count = split(list, values, " ")
    for (i = 1; i <= count; i++) for (j = i + 1; j <= count; j++)
      if (values[j] + 0 < values[i] + 0) { swap = values[i]; values[i] = values[j]; values[j] = swap }
    return count % 2 ? values[(count + 1) / 2] : (values[count / 2] + values[count / 2 + 1]) / 2
  }
  NR == FNR { theirs[$1] = theirs[$1] " " $2; turns[$1]++; peer[$1, turns[$1]] = $2; next }
  !($1 in ours) { order[++n] = $1 }
  { ours[$1] = ours[$1] " " $2; mine[$1]++; if (($1, mine[$1]) in peer && peer[$1, mine[$1]] > 0) ratios[$1] = ratios[$1] " " $2 / peer[$1, mine[$1]] }
  END {
    printf "%-30s %15s %15s %9s\n", "kind", "mimicore/s", "faker-js " version "/s", "ratio"
    for (i = 1; i <= n; i++) {
      kind = order[i]
      if (kind in ratios) {
        ratio = median(ratios[kind])
        printf "%-30s %15.0f %15.0f %8.1fx\n", kind, median(ours[kind]), median(theirs[kind]), ratio
        if (kind != "csvDefaultSchemaRow") {
          compared++; logsum += log(ratio)
          if (low == "" || ratio < low) { low = ratio; lowName = kind }
        }
      } else {
        printf "%-30s %15.0f %15s %9s\n", kind, median(ours[kind]), "-", "-"
      }
    }
    printf "\n%d kinds compared: geometric mean %.1fx, lowest %.1fx (%s)\n", compared, exp(logsum / compared), low, lowName
  }
' "$work/theirs.tsv" "$work/ours.tsv"

# What a document pays beyond the generator: the document writer's date cells, and 999-row documents of the
# default schema (below the value cache) through the document writer and through kvengine dummy, each file
# flushed to disk and named, beside the generator's own rows of the default CSV schema.
"$build/bench/dummy_document_bench" "$work/documents" "$seconds" >"$work/documents.tsv"
files=200
kv_start="$(date +%s.%N)"
"$build/bench/kvengine" dummy --format CSV --rows 999 --files "$files" --out "$work/kvengine" >"$work/kvengine.jsonl"
kv_end="$(date +%s.%N)"
made="$(grep -c '"ok":true' "$work/kvengine.jsonl" || true)"
awk -F'\t' -v generator="$(awk -F'\t' '$1 == "csvDefaultSchemaRow" { print $2 }' "$work/ours.tsv" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')" \
    -v kv_rows="$((files * 999))" -v kv_seconds="$(awk -v a="$kv_start" -v b="$kv_end" 'BEGIN { print b - a }')" \
    -v made="$made" -v files="$files" '
  /^dateCell:/ { sub(/^dateCell:/, "", $1); dates = dates sprintf("  %s %.0f ns", $1, $2); if ($2 > worst) { worst = $2 } next }
  { documents[$1] = $2 }
  END {
    printf "\ndate cells through the document writer:%s (slowest %.2f us a cell)\n", dates, worst / 1000
    printf "999-row documents, rows/s: generator alone (csvDefaultSchemaRow) %.0f\n", generator
    printf "  document writer CSV %.0f (%.0f%%), without disk bytes %.0f (%.0f%%)\n", documents["document999:CSV"],
           100 * documents["document999:CSV"] / generator, documents["document999:CSV:nodisk"], 100 * documents["document999:CSV:nodisk"] / generator
    printf "  document writer JSON (13 fields) %.0f, without disk bytes %.0f\n", documents["document999:JSON"], documents["document999:JSON:nodisk"]
    printf "  kvengine dummy CSV, %d files of 999 rows (%d written): %.0f (%.0f%%)\n", files, made, kv_rows / kv_seconds,
           100 * kv_rows / kv_seconds / generator
  }
' "$work/documents.tsv"
