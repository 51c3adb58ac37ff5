#!/usr/bin/env bash
# Windowed autoplay soak: runs the game in a window (SDL's offscreen driver unless
# SDL_VIDEODRIVER says otherwise) with --autoplay for FRAMES frames and reports its frame rate,
# the CPU it used (in cores, averaged) and its resident memory over time.
#   bench/window/soak.sh SNIPDROP_BINARY [FRAMES] [ASSETS_DIR]
set -euo pipefail
bin=${1:?usage: soak.sh SNIPDROP_BINARY [FRAMES] [ASSETS_DIR]}
frames=${2:-36000}
assets=${3:-$(cd "$(dirname "$0")/../.." && pwd)/assets}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
tick=$(getconf CLK_TCK)
start=$(date +%s.%N)
"$bin" --assets "$assets" --autoplay --frames "$frames" --data-dir "$data" >"$data/out.log" 2>&1 &
pid=$!
first_minute=""
echo "   t(s)  rss(MB)  cpu(cores, last 10 s)"
prev_cpu=0
prev_t=0
while kill -0 "$pid" 2>/dev/null; do
  sleep 10
  [ -r /proc/$pid/status ] || break
  now=$(date +%s.%N)
  t=$(echo "$now - $start" | bc)
  rss=$(awk '/VmRSS/ {print $2}' /proc/$pid/status 2>/dev/null || echo 0)
  cpu=$(awk -v tick="$tick" '{print ($14 + $15) / tick}' /proc/$pid/stat 2>/dev/null || echo "$prev_cpu")
  cores=$(echo "scale=2; ($cpu - $prev_cpu) / ($t - $prev_t)" | bc)
  printf "%7.0f  %7.1f  %s\n" "$t" "$(echo "scale=1; $rss / 1024" | bc)" "$cores"
  if [ -z "$first_minute" ] && [ "$(echo "$t >= 60" | bc)" = 1 ]; then first_minute=$rss; fi
  last_rss=$rss
  prev_cpu=$cpu
  prev_t=$t
done
wait "$pid" || true
end=$(date +%s.%N)
wall=$(echo "$end - $start" | bc)
echo "frames $frames in ${wall} s: $(echo "scale=1; $frames / $wall" | bc) frames per second"
echo "cpu on average: $(echo "scale=2; $prev_cpu / $prev_t" | bc) cores"
if [ -n "$first_minute" ]; then
  echo "rss after the first minute $(echo "scale=1; $first_minute / 1024" | bc) MB, at the end $(echo "scale=1; $last_rss / 1024" | bc) MB ($(echo "scale=3; $last_rss / $first_minute" | bc)x)"
fi
grep -c "autoplay: level" "$data/out.log" | sed 's/^/levels played: /'
