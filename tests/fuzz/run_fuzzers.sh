#!/usr/bin/env bash
# Builds the fuzz targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz, and runs every target for
# SECONDS (default 30), each from its seed corpus in tests/fuzz/corpus/<name>
# plus what earlier runs found (build-fuzz/corpus/<name>). Fails when any
# target finds a crash, a hang, a leak or a broken invariant; the input that
# did it is kept in build-fuzz/artifacts/ and can be replayed with
#   build-fuzz/tests/fuzz/fuzz_<name> build-fuzz/artifacts/<name>-crash-...
#
# Usage: tests/fuzz/run_fuzzers.sh [SECONDS] [NAME...]   (NAME: numbers, keys, ...)
# FUZZ_FLAGS adds libFuzzer flags (FUZZ_FLAGS=-runs=10000000 counts runs
# instead), FUZZ_BUILD picks another build folder.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-30}
shift $(($# > 0 ? 1 : 0))
build=${FUZZ_BUILD:-$root/build-fuzz}
fuzz_dir=$root/tests/fuzz

if (($# > 0)); then
  names=("$@")
else
  names=()
  for source in "$fuzz_dir"/fuzz_*.cpp; do
    name=$(basename "$source" .cpp)
    names+=("${name#fuzz_}")
  done
fi

echo "== building the fuzz targets in $build"
cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER="${FUZZ_CXX:-clang++}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDUBSORT_FUZZ=ON -DDUBSORT_TESTS=OFF -DDUBSORT_BENCH=OFF -DDUBSORT_SANITIZE=ON >/dev/null
mkdir -p "$build"
if ! cmake --build "$build" -j "$(nproc)" --target "${names[@]/#/fuzz_}" >"$build/build.log" 2>&1; then
  cat "$build/build.log"
  exit 1
fi

mkdir -p "$build/artifacts" "$build/logs"
failed=()
for name in "${names[@]}"; do
  corpus=$build/corpus/$name
  mkdir -p "$corpus"
  flags=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
    -artifact_prefix="$build/artifacts/$name-")
  [[ -f $fuzz_dir/$name.dict ]] && flags+=(-dict="$fuzz_dir/$name.dict")
  seeds=()
  [[ -d $fuzz_dir/corpus/$name ]] && seeds+=("$fuzz_dir/corpus/$name")
  log=$build/logs/$name.log
  # shellcheck disable=SC2086  # FUZZ_FLAGS is a list of flags
  if "$build/tests/fuzz/fuzz_$name" "${flags[@]}" ${FUZZ_FLAGS:-} "$corpus" "${seeds[@]}" >"$log" 2>&1; then
    echo "fuzz_$name: ok, $(grep -o 'Done [0-9]* runs in [0-9]* second' "$log" | tail -1 | sed 's/Done //; s/ second/ s/')"
  else
    echo "fuzz_$name: FAILED (log: $log)"
    tail -n 40 "$log"
    failed+=("$name")
  fi
done

if ((${#failed[@]})); then
  echo "fuzz targets that failed: ${failed[*]}"
  exit 1
fi
