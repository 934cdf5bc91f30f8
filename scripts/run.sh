#!/usr/bin/env bash
# Builds CelBox and starts it in this terminal; arguments go to the program. With --window (or
# CELBOX_RUN_WINDOW=1) it also installs what the window program needs, builds it, and starts
# CelBox in a window of its own. Without, only the terminal program is built: the window's
# libraries are neither asked for nor compiled.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
window="${CELBOX_RUN_WINDOW:-0}"
args=("$@")
asked=0
for arg in "$@"; do
  [ "$arg" = "--" ] && break
  [ "$arg" = "--window" ] && asked=1
done
[ "$asked" = 1 ] && window=1
if [ "$window" = 1 ]; then
  "$root/scripts/deps.sh" --window
  [ "$asked" = 1 ] || args=(--window "$@")
else
  "$root/scripts/deps.sh"
fi
# The build folder of this script alone (scripts/test.sh builds elsewhere, with other flags), so
# that running one after the other rebuilds nothing.
build="$root/build"
if [ ! -x "$build/celbox" ]; then
  echo "Building CelBox in $build (the first build takes a minute on a small machine) ..." >&2
fi
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCELBOX_WINDOW="$([ "$window" = 1 ] && echo ON || echo OFF)" >/dev/null
# Make's own progress lines ("[ 40%] Building ...") show that the build is moving.
cmake --build "$build" -j "$(nproc)" --target celbox > >(grep --line-buffered '^\[' >&2) ||
  { echo "The build failed; see above." >&2; exit 1; }
exec "$build/celbox" "${args[@]}"
