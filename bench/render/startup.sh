#!/usr/bin/env bash
# Window start to the first frame, side by side: each program given runs ROUNDS times,
# interleaved, under SDL's offscreen driver (unless SDL_VIDEODRIVER says otherwise). Prints per
# program the medians of: the time from launch to its first swapped frame and the peak resident
# memory by then (both from the mark the program writes at its first swap, see
# engine/render/FirstFrameMark.h), and the whole run to exit with its peak memory; each with its
# ratio to (or difference from) the first program.
#   bench/render/startup.sh ROUNDS "floor command" "game command" ...
set -euo pipefail
rounds=$1
shift
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export SNIPDROP_FIRST_FRAME_MARK="$out/mark"
for ((r = 0; r < rounds; ++r)); do
  i=0
  for cmd in "$@"; do
    rm -f "$out/mark"
    start=$(date +%s%N)
    /usr/bin/time -f "%M" -o "$out/t" bash -c "exec $cmd" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    # No mark (the program never swapped): its first frame counts as the end of the run.
    read -r first firstKib <"$out/mark" 2>/dev/null || { first=$end; firstKib=$(cat "$out/t"); }
    echo "$(echo "($first - $start) / 1000000000" | bc -l) $firstKib $(echo "($end - $start) / 1000000000" | bc -l) $(cat "$out/t")" >>"$out/$i"
    i=$((i + 1))
  done
done
median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
printf "%-60s %-32s %s\n" "" "to the first frame" "whole run"
i=0
for cmd in "$@"; do
  first=$(awk '{print $1}' "$out/$i" | median)
  firstKib=$(awk '{print $2}' "$out/$i" | median)
  wall=$(awk '{print $3}' "$out/$i" | median)
  rss=$(awk '{print $4}' "$out/$i" | median)
  if [ $i = 0 ]; then floor_first=$first; floor_firstKib=$firstKib; floor_wall=$wall; floor_rss=$rss; fi
  printf "%-60.60s %6.3f s (%.2fx) %6.1f MiB (+%.1f)   %6.3f s (%.2fx) %6.1f MiB (+%.1f)\n" "$cmd" \
    "$first" "$(echo "$first / $floor_first" | bc -l)" "$(echo "$firstKib / 1024" | bc -l)" \
    "$(echo "($firstKib - $floor_firstKib) / 1024" | bc -l)" \
    "$wall" "$(echo "$wall / $floor_wall" | bc -l)" "$(echo "$rss / 1024" | bc -l)" "$(echo "($rss - $floor_rss) / 1024" | bc -l)"
  i=$((i + 1))
done
