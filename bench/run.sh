#!/usr/bin/env bash
# The benchmark: builds a release TALVEK and the previous build's (BEFORE, a commit: main's
# 3f0407c unless set), makes the data sets with talvek-mkdata (once; they stay in bench/data),
# times both against the floor on two cores and counts their instructions per entry
# (callgrind, when valgrind is installed).
#   bench/run.sh [ROUNDS] [PARAMETER...]   (each further parameter is one of every run of
#                                           TALVEK, e.g. bench/run.sh 9 --json)
#   BEFORE=commit JOBS=n bench/run.sh      (JOBS: parallel build jobs, 4 unless set)
#   PIN=4,5 bench/run.sh                   (PIN: the two cores to pin to, 0,1 unless set, so
#                                           that two benchmarks can run side by side)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-9}
shift || true
extra=("$@")
args=()
for a in "$@"; do args+=(--arg "$a"); done
jobs=${JOBS:-4}
before=${BEFORE:-3f0407c}
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTALVEK_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench -j "$jobs" >/dev/null
# The previous build from its own sources, made again when BEFORE names another commit.
prev=build-bench/before
if [ "$(cat "$prev/commit" 2>/dev/null)" != "$(git rev-parse "$before")" ]; then
  rm -rf "$prev"
  mkdir -p "$prev/src"
  git archive "$before" | tar -x -C "$prev/src"
  cmake -S "$prev/src" -B "$prev/build" -DCMAKE_BUILD_TYPE=Release -DTALVEK_BUILD_TESTS=OFF \
    >/dev/null
  cmake --build "$prev/build" -j "$jobs" --target talvek >/dev/null
  git rev-parse "$before" >"$prev/commit"
fi
data=$PWD/bench/data  # rooted: the report is named "-" and its path, which only a rooted path keeps from being an option
mkdir -p "$data"
common=(--seed 42 --areas 2000 --systems 5000 --from 01-01-2015 --to 31-12-2024 --format 431)
make_set() {  # name entries shape; a set left half-made is made anew
  [ -f "$data/$1/STATFILE.IDX" ] || build-bench/talvek-mkdata "$data/$1" --force "${common[@]}" \
      --entries "$2" --shape "$3"
}
for shape in hub random random-dates; do
  make_set "$shape-200k" 200000 "$shape"
  make_set "$shape-2m" 2000000 "$shape"
done
cpus=$(nproc)
pin=()
if command -v taskset >/dev/null && [ "$cpus" -gt 2 ]; then pin=(taskset -c "${PIN:-0,1}"); fi
echo "machine: $cpus cores (benchmark pinned to ${PIN:-0,1}), $(uname -m), load $(cut -d' ' -f1-3 /proc/loadavg); rounds: $rounds${*:+; talvek $*}; before: $before"
"${pin[@]}" build-bench/talvek-bench --talvek build-bench/talvek --before "$prev/build/talvek" \
  --data "$data" --rounds "$rounds" ${args[@]+"${args[@]}"}
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

# Instructions per entry of a whole run, 2,000,000 entries: the same whatever the load.
if command -v valgrind >/dev/null; then
  echo
  echo "instructions per entry (callgrind, whole run)   talvek   before"
  count() {  # program set file: the count into the file, so that they run side by side
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" "-P$data/$2" \
        /D01-01-2020,31-12-2024 /O "-$data/$2.$3.rep" ${extra[@]+"${extra[@]}"} 2>&1 >/dev/null |
      awk -v n=2000000 '/Collected/ { printf "%8.1f", $4 / n }' >"$data/$2.$3.ir"
  }
  for shape in hub random random-dates; do
    count build-bench/talvek "$shape-2m" talvek &
    count "$prev/build/talvek" "$shape-2m" before &
  done
  wait
  for shape in hub random random-dates; do
    printf "%-46s %s %s\n" "$shape, 2,000,000 entries" "$(cat "$data/$shape-2m.talvek.ir")" \
      "$(cat "$data/$shape-2m.before.ir")"
  done
fi
