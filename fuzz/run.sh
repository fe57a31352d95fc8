#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs them.
#   fuzz/run.sh [SECONDS] [TARGET...] [--no-build]   (default: 60 seconds each, every target)
# New inputs go to fuzz/corpus-run/TARGET (not kept in git); fuzz/corpus/TARGET holds the
# seeds and the regression cases, which are always replayed first.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
build=1
targets=()
for a in "$@"; do
  if [ "$a" = --no-build ]; then build=0; else targets+=("$a"); fi
done
[ ${#targets[@]} -gt 0 ] || targets=(area_list history command_line whole_run)

if [ "$build" -eq 1 ]; then
  cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DTALVEK_FUZZ=ON -DTALVEK_BUILD_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build-fuzz -j "$(nproc)" >/dev/null
fi

status=0
for t in "${targets[@]}"; do
  mkdir -p "fuzz/corpus-run/$t" "fuzz/artifacts/$t"
  log="fuzz/artifacts/$t/log-$(date +%Y%m%d-%H%M%S)-$$.txt"
  echo "== $t: ${seconds}s (log: $log)"
  if ! build-fuzz/fuzz/${t}_fuzzer -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="fuzz/artifacts/$t/" \
      "fuzz/corpus-run/$t" "fuzz/corpus/$t" 2>"$log"; then
    echo "!! $t found a fault; see fuzz/artifacts/$t/"
    status=1
  fi
  grep -a -E "^stat::(number_of_executed_units|new_units_added)|^Done [0-9]+ runs" "$log" || true
done
exit $status
