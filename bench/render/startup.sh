#!/usr/bin/env bash
# Window start to the first frame, side by side: each program given runs ROUNDS times,
# interleaved, under SDL's offscreen driver (unless SDL_VIDEODRIVER says otherwise); prints the
# median wall time and the median peak resident memory of each, and their ratio to the first.
#   bench/render/startup.sh ROUNDS "floor command" "game command" ...
set -euo pipefail
rounds=$1
shift
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for ((r = 0; r < rounds; ++r)); do
  i=0
  for cmd in "$@"; do
    start=$(date +%s%N)
    /usr/bin/time -f "%M" -o "$out/t" bash -c "exec $cmd" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    echo "$(echo "($end - $start) / 1000000000" | bc -l) $(cat "$out/t")" >>"$out/$i"
    i=$((i + 1))
  done
done
median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
i=0
for cmd in "$@"; do
  wall=$(awk '{print $1}' "$out/$i" | median)
  rss=$(awk '{print $2}' "$out/$i" | median)
  if [ $i = 0 ]; then floor_wall=$wall; floor_rss=$rss; fi
  printf "%-70.70s %6.3f s (%.2fx)  %7.1f MiB (+%.1f)\n" "$cmd" "$wall" "$(echo "$wall / $floor_wall" | bc -l)" \
    "$(echo "$rss / 1024" | bc -l)" "$(echo "($rss - $floor_rss) / 1024" | bc -l)"
  i=$((i + 1))
done
