#!/usr/bin/env bash
# Instructions of a timed home frame of a level (simulated, drawn and waited for) on llvmpipe,
# rasterized on the calling thread so that callgrind sees it all; the warm-up frames are left out.
# Each wait for a frame closes a part of the profile; the median part is the frame's cost.
#   bench/game/frame_instructions.sh BENCH_GAME_FRAME_BINARY [LEVEL] [ASSETS_DIR]
set -euo pipefail
bin=${1:?usage: frame_instructions.sh BENCH_GAME_FRAME_BINARY [LEVEL] [ASSETS_DIR]}
level=${2:-20}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# No shader disk cache: runs side by side would race on it and compile at different frames.
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=0 MESA_SHADER_CACHE_DISABLE=true
if [ -n "${3:-}" ]; then export SNIPDROP_ASSETS=$3; fi
valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*timeFrames*' \
  --dump-after='*GlRenderer::finish*' --callgrind-out-file="$out/cg" \
  "$bin" --benchmark_filter="BM_HomeFrame/$level/" >"$out/log" 2>&1 || { cat "$out/log"; exit 1; }
python3 - "$level" "$out"/cg.* <<'PY'
import statistics, sys
costs = []
for path in sys.argv[2:]:
    for line in open(path):
        if line.startswith("summary:") or line.startswith("totals:"):
            costs.append(int(line.split()[1]))
            break
costs = [c for c in costs if c > 0]
print(f"level {sys.argv[1]}: {statistics.median(costs)} instructions per frame "
      f"(median of {len(costs)} frames, {min(costs)} to {max(costs)})")
PY
