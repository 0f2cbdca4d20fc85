#!/usr/bin/env bash
# Builds the fuzz targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz, and runs every target for
# SECONDS (default 30), each from its seed corpus in tests/fuzz/corpus/<name>
# plus what earlier runs found (build-fuzz/corpus/<name>). Fails when any
# target finds a crash, a hang, a leak or a broken invariant; the input that
# did it is kept in build-fuzz/artifacts/ and can be replayed with
#   build-fuzz/tests/fuzz/fuzz_<name> build-fuzz/artifacts/<name>-crash-...
#
# Usage: tests/fuzz/run_fuzzers.sh [SECONDS] [NAME...]   (NAME: numbers, keys, playlist, ...)
# FUZZ_FLAGS adds libFuzzer flags (FUZZ_FLAGS=-runs=10000000 counts runs
# instead), FUZZ_PARALLEL runs that many targets at once, FUZZ_BUILD picks
# another build folder.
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
if ! cmake --build "$build" -j "$(nproc)" --target "${names[@]/#/fuzz_}" >"$build/build.log" 2>&1; then
  cat "$build/build.log"
  exit 1
fi

mkdir -p "$build/artifacts" "$build/logs"

# Runs one target; its verdict goes to logs/NAME.result, its output to logs/NAME.log.
run_one() {
  local name=$1 corpus=$build/corpus/$1 log=$build/logs/$1.log
  mkdir -p "$corpus"
  local flags=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
    -artifact_prefix="$build/artifacts/$name-")
  [[ -f $fuzz_dir/$name.dict ]] && flags+=(-dict="$fuzz_dir/$name.dict")
  # NAME.flags: flags of that target's own, such as a shorter -max_len.
  if [[ -f $fuzz_dir/$name.flags ]]; then
    local own_flags=()
    read -r -a own_flags <"$fuzz_dir/$name.flags" || true
    flags+=("${own_flags[@]}")
  fi
  local seeds=()
  [[ -d $fuzz_dir/corpus/$name ]] && seeds+=("$fuzz_dir/corpus/$name")
  # shellcheck disable=SC2086  # FUZZ_FLAGS is a list of flags
  if "$build/tests/fuzz/fuzz_$name" "${flags[@]}" ${FUZZ_FLAGS:-} "$corpus" "${seeds[@]}" >"$log" 2>&1; then
    echo "ok, $(grep -o 'Done [0-9]* runs in [0-9]* second' "$log" | tail -1 | sed 's/Done //; s/ second/ s/')" \
      >"$build/logs/$name.result"
  else
    echo "FAILED (log: $log)" >"$build/logs/$name.result"
  fi
}

# FUZZ_PARALLEL targets at a time (default 1: the timings stay those of one core).
parallel=${FUZZ_PARALLEL:-1}
running=0
for name in "${names[@]}"; do
  rm -f "$build/logs/$name.result"
  run_one "$name" &
  running=$((running + 1))
  if ((running >= parallel)); then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

failed=()
for name in "${names[@]}"; do
  result=$(cat "$build/logs/$name.result" 2>/dev/null || echo "FAILED (no result)")
  echo "fuzz_$name: $result"
  if [[ $result != ok* ]]; then
    tail -n 40 "$build/logs/$name.log"
    failed+=("$name")
  fi
done

if ((${#failed[@]})); then
  echo "fuzz targets that failed: ${failed[*]}"
  exit 1
fi
