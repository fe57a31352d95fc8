#!/usr/bin/env bash
# Compares every output byte of two builds on the benchmark's data sets (bench/run.sh makes
# them): the text report, the JSON report (its build time and the time it was made left out,
# which differ from build to build and from run to run), standard error and the exit code,
# under six intervals.
#   bench/compare.sh BEFORE_TALVEK TALVEK [DATA_DIR]   (exit code 0: no difference)
set -euo pipefail
before=$1
after=$2
data=$(cd "${3:-$(dirname "$0")/data}" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
intervals=("" -D01-01-2020,31-12-2024 -D15-03-2017,15-03-2017 -D29-02-2016,01-03-2023
           -D01-01-1990,31-12-1999 -DPY)
# The report's last line carries the build's time; the JSON report carries it as build_time.
normal_text() { sed -E 's/^(TALVEK v\.[^ ]+) [0-9]{2}-[0-9]{2}-[0-9]{4} [0-9:]{8} /\1 BUILDTIME /'; }
normal_json() {
  python3 -c 'import json, sys
d = json.load(sys.stdin)
for part in (d, d.get("program", {})):
    part.pop("made", None)
    part.pop("build_time", None)
print(json.dumps(d, sort_keys=True))'
}
runs=0
differences=0
for set in "$data"/*/; do
  set=${set%/}
  [ -f "$set/STATFILE.IDX" ] || continue
  for interval in "${intervals[@]}"; do
    for form in text json; do
      flags=(${interval:+"$interval"})
      [ "$form" = json ] && flags+=(--json)
      for build in before after; do
        program=$before
        [ "$build" = after ] && program=$after
        code=0
        "$program" "-P$set" "${flags[@]}" >"$out/$build.out" 2>"$out/$build.err" || code=$?
        echo "$code" >"$out/$build.code"
        if [ "$form" = json ]; then
          normal_json <"$out/$build.out" >"$out/$build.norm"
        else
          normal_text <"$out/$build.out" >"$out/$build.norm"
        fi
      done
      runs=$((runs + 1))
      for part in norm err code; do
        if ! cmp -s "$out/before.$part" "$out/after.$part"; then
          echo "DIFFERENT: $(basename "$set") ${interval:-(no interval)} $form $part"
          differences=$((differences + 1))
        fi
      done
    done
  done
done
echo "$runs runs of each build compared (report, standard error, exit code): $differences differences"
[ "$differences" -eq 0 ]
