#!/usr/bin/env bash
# Sets everything up and runs the game in a window. Extra arguments go to the game.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSNIPDROP_TESTS=OFF -DSNIPDROP_BENCH=OFF >/dev/null
cmake --build "$root/build" --target snipdrop
exec "$root/build/app/snipdrop" --assets "$root/assets" "$@"
