#!/usr/bin/env bash
# Installs the Debian packages that tools/debian-packages lists for PURPOSE
# (run, test or ci; each includes the ones before it) and this machine lacks.
# As root it runs apt-get; otherwise sudo when it can ask no password. Where
# nothing can be installed it says which command would, and succeeds, so that
# a build can go on without the optional parts.
#
# Usage: tools/deps.sh run|test|ci [--check]   (--check: only say what is missing)
set -uo pipefail
cd "$(dirname "$0")/.."

purpose=${1:-test}
case $purpose in
  run) wanted=(run) ;;
  test) wanted=(run test) ;;
  ci) wanted=(run test ci) ;;
  *) echo "usage: tools/deps.sh run|test|ci [--check]" >&2; exit 2 ;;
esac

command -v dpkg-query >/dev/null 2>&1 || exit 0  # not a Debian system: nothing to say

packages=()
while read -r package group _; do
  [[ -z $package || $package == \#* ]] && continue
  for w in "${wanted[@]}"; do [[ $group == "$w" ]] && packages+=("$package"); done
done <tools/debian-packages

missing=()
installed=$(dpkg-query -W -f='${db:Status-Status} ${Package}\n' "${packages[@]}" 2>/dev/null)
for package in "${packages[@]}"; do
  grep -qx "installed $package" <<<"$installed" || missing+=("$package")
done
((${#missing[@]})) || exit 0

command=(apt-get install -y -qq "${missing[@]}")
if [[ ${2:-} == --check ]]; then
  echo "missing: ${missing[*]}"
  exit 0
fi
if ((EUID == 0)); then
  runner=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  runner=(sudo)
else
  echo "Some packages Dubsort uses are missing; to install them: sudo ${command[*]}" >&2
  echo "Going on without them: what they serve is left out of this build." >&2
  exit 0
fi
echo "== installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! { "${runner[@]}" apt-get update -qq && "${runner[@]}" "${command[@]}"; } >&2; then
  echo "Could not install them (${command[*]}); going on without them." >&2
fi
exit 0
