#!/usr/bin/env bash
# Builds CelBox and starts it in this terminal; arguments go to the program.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j "$(nproc)" --target celbox >/dev/null
exec "$root/build/celbox" "$@"
