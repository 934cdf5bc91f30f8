#!/usr/bin/env bash
# Builds CelBox and starts it in this terminal; arguments go to the program.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
if [ ! -x "$root/build/celbox" ]; then
  echo "Building CelBox in $root/build (the first build takes a minute on a small machine) ..." >&2
fi
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Make's own progress lines ("[ 40%] Building ...") show that the build is moving.
cmake --build "$root/build" -j "$(nproc)" --target celbox > >(grep --line-buffered '^\[' >&2) ||
  { echo "The build failed; see above." >&2; exit 1; }
exec "$root/build/celbox" "$@"
