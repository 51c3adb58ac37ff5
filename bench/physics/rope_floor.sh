#!/usr/bin/env bash
# Bullet's own step of a level's world with the level's rope in it, in callgrind instructions per
# step: the rope built as one articulated body (a Featherstone chain on spherical joints, its pin
# the fixed base, the character tied to its last link), hanging and dragged, against the same
# world without the rope. Each run first says whether the rope held (widest gap of a joint or tie,
# the rope's length against its start over the run).
#   bench/physics/rope_floor.sh BENCH_LEVEL_PHYSICS [STEPS] [LEVEL...]
# The last line, "rope_extra_per_step N", is what the rope adds to Bullet's step on average over
# the levels and both motions; frame_split.sh takes it for its floor with a rope.
# SOFT=N also counts Bullet's soft-body rope with N position passes; CHAIN=1 the chain of spheres
# and point-to-point constraints.
set -euo pipefail
bench=${1:?usage: rope_floor.sh BENCH_LEVEL_PHYSICS [STEPS] [LEVEL...]}
steps=${2:-500}
shift $(($# >= 2 ? 2 : 1))
levels=("$@")
[ ${#levels[@]} -gt 0 ] || levels=(1 13)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
runs=()
for level in "${levels[@]}"; do
  runs+=("$level none hang" "$level articulated hang" "$level articulated drag")
  if [ -n "${SOFT:-}" ]; then runs+=("$level soft:$SOFT hang" "$level soft:$SOFT drag"); fi
  if [ "${CHAIN:-0}" = 1 ]; then runs+=("$level chain hang"); fi
done
jobs=0
for run in "${runs[@]}"; do
  read -r level kind motion <<<"$run"
  name="$out/$level-$kind-$motion"
  valgrind --tool=callgrind --toggle-collect='BulletClone::step(float)' --callgrind-out-file="$name.cg" \
    "$bench" --steps "$level" "$kind" "$motion" "$steps" >"$name.out" 2>"$name.err" &
  jobs=$((jobs + 1))
  if [ "$jobs" -ge "${JOBS:-4}" ]; then wait -n; jobs=$((jobs - 1)); fi
done
wait
per_step() { awk -v n="$steps" '/^(summary|totals):/ { print int($2 / n); exit }' "$1"; }
extra_sum=0
extra_n=0
printf "%-6s %-12s %-5s %12s  %s\n" level world motion instr/step "hold"
for run in "${runs[@]}"; do
  read -r level kind motion <<<"$run"
  name="$out/$level-$kind-$motion"
  if [ ! -s "$name.cg" ] || ! grep -q '^level' "$name.out"; then
    echo "level $level $kind $motion failed:" >&2; cat "$name.err" >&2; exit 1
  fi
  n=$(per_step "$name.cg")
  printf "%-6s %-12s %-5s %12d  %s\n" "$level" "$kind" "$motion" "$n" "$(sed 's/^[^:]*: //' "$name.out")"
  if [ "$kind" = articulated ]; then
    base=$(per_step "$out/$level-none-hang.cg")
    extra_sum=$((extra_sum + n - base))
    extra_n=$((extra_n + 1))
  fi
done
echo "rope_extra_per_step $((extra_sum / extra_n))"
