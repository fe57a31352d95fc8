#!/usr/bin/env bash
# The benchmark: builds a release TALVEK, makes the data sets with talvek-mkdata (once; they
# stay in bench/data), and times the program against the floor on two cores.
#   bench/run.sh [ROUNDS] [PARAMETER...]   (each further parameter is one of every run of
#                                           TALVEK, e.g. bench/run.sh 9 --json)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-7}
shift || true
args=()
for a in "$@"; do args+=(--arg "$a"); done
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTALVEK_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench -j "$(nproc)" >/dev/null
data=$PWD/bench/data  # rooted: the report is named "-" and its path, which only a rooted path keeps from being an option
mkdir -p "$data"
common=(--seed 42 --areas 2000 --systems 5000 --from 01-01-2015 --to 31-12-2024 --format 431)
make_set() {  # name entries shape; a set left half-made is made anew
  [ -f "$data/$1/STATFILE.IDX" ] || build-bench/talvek-mkdata "$data/$1" --force "${common[@]}" \
      --entries "$2" --shape "$3"
}
make_set hub-200k 200000 hub
make_set hub-2m 2000000 hub
make_set random-200k 200000 random
make_set random-2m 2000000 random
cpus=$(nproc)
pin=()
if command -v taskset >/dev/null && [ "$cpus" -gt 2 ]; then pin=(taskset -c 0,1); fi
echo "machine: $(nproc) cores (benchmark pinned to 2), $(uname -m); rounds: $rounds${*:+; talvek $*}"
"${pin[@]}" build-bench/talvek-bench --talvek build-bench/talvek --data "$data" --rounds "$rounds" \
  ${args[@]+"${args[@]}"}
