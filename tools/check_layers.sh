#!/usr/bin/env bash
# Fails when a source file includes a header from a layer above its own, or
# from a step it does not build on, or reaches a header by a relative path.
# The layers, from the bottom up (this table is the one statement of the
# order; the CMake link lines follow it):
#
#   0  modules    the module loader and the C tables of the field's libraries
#   1  console    the screen model, the console operations, the front ends
#   2  program    the state record, Program, failures, TrackFiles, time sums
#   3  formats    the pure readers of outside bytes and text: no file, no library
#   4  acquire, select, optimise, report   the steps; none includes another
#   5  record     the side recordings after the run, over acquire and report
#   6  app        the main flow and the command line, over every step
#   7  e2e, fuzz, bench   whole-program tests and benchmarks, over everything
#
# A file under src/<folder>/ or tests/<folder>/ may include "<folder>/..." and
# the headers of every layer below its own; a bare "name.h" is one in its own
# folder. The test support in tests/support/ belongs to the layer its helpers
# build on (the table `support` below).
#
# Usage: tools/check_layers.sh   (from anywhere; exit status 1 on a finding)
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A level=(
  [modules]=0 [console]=1 [program]=2 [formats]=3
  [acquire]=4 [select]=4 [optimise]=4 [report]=4
  [record]=5
  [app]=6
  [e2e]=7 [fuzz]=7 [bench]=7
)
declare -A support=(
  [screen_text]=console [expected_screens]=console [script_front_end]=console [temp_folder]=console
  [unprivileged]=console [fifo_reader]=console
  [test_program]=program [search_setup]=program
  [image_fixtures]=formats
  [literal_search]=optimise [card_plans]=report
  [run_program]=app
)

findings=0
report() {
  echo "$1: $2" >&2
  findings=$((findings + 1))
}

# May a file of layer $1 include a header of layer $2?
allowed() {
  [[ $1 == "$2" ]] || ((${level[$2]} < ${level[$1]}))
}

# The layer a header named in an include belongs to, or nothing when unknown.
header_layer() {
  local folder=${1%%/*} name
  if [[ $folder == support ]]; then
    name=$(basename "$1" .h)
    echo "${support[$name]:-}"
  elif [[ -n ${level[$folder]:-} ]]; then
    echo "$folder"
  fi
}

check_file() {
  local file=$1 layer=$2 number=0 line header target
  while IFS= read -r line; do
    number=$((number + 1))
    [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]*)\" ]] || continue
    header=${BASH_REMATCH[1]}
    if [[ $header == ../* || $header == */../* || $header == ./* ]]; then
      report "$file:$number" "relative include \"$header\": name it from its layer's folder"
      continue
    fi
    [[ $header == */* ]] || continue
    target=$(header_layer "$header")
    if [[ -z $target ]]; then
      report "$file:$number" "\"$header\" is in no known layer (add its folder to tools/check_layers.sh)"
    elif ! allowed "$layer" "$target"; then
      report "$file:$number" "$layer includes \"$header\" of layer $target, which it does not build on"
    fi
  done <"$file"
}

while IFS= read -r file; do
  folder=${file#*/}
  folder=${folder%%/*}
  case $file in
    tests/support/*)
      name=$(basename "$file")
      layer=${support[${name%.*}]:-}
      if [[ -z $layer ]]; then
        report "$file" "test support in no known layer (add it to tools/check_layers.sh)"
        continue
      fi
      ;;
    bench/*) layer=bench ;;
    *) layer=$folder ;;
  esac
  if [[ -z ${level[$layer]:-} ]]; then
    report "$file" "folder $folder is in no known layer (add it to tools/check_layers.sh)"
    continue
  fi
  check_file "$file" "$layer"
done < <(find src tests bench -type f \( -name '*.h' -o -name '*.cpp' \) | sort)

if ((findings)); then
  echo "$findings include(s) across the layers" >&2
  exit 1
fi
echo "layers: every include stays within its layer or reaches down"
