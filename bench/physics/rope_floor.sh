#!/usr/bin/env bash
# Bullet's own step of a level's world with the level's rope in it, in callgrind instructions per
# 20 ms step, against the same world without the rope. The rope is Bullet's soft-body rope (a node
# per particle, the pin's node fixed, the character's anchored to its body) with SOFT position
# passes (default 20) and Bullet's step made of SUBSTEPS (default 16): the cheapest setting found
# that holds the game's rope within 3% of its length, hanging and dragged like the autoplay's
# finger. Each run says first whether the rope held over it: the widest gap of a link beyond its
# length or of a tie, and the rope's length against its start.
#   bench/physics/rope_floor.sh BENCH_LEVEL_PHYSICS [STEPS] [LEVEL...]
# The last line, "rope_extra_per_step N", is what the rope adds to Bullet's step on average over
# the levels and both motions; frame_split.sh takes it for its floor with a rope.
# ARTICULATED=N also counts the rope as one Featherstone chain in Bullet's multibody world, at N
# substeps; CHAIN=1 as spheres and point-to-point constraints (neither holds under a drag).
set -euo pipefail
bench=${1:?usage: rope_floor.sh BENCH_LEVEL_PHYSICS [STEPS] [LEVEL...]}
steps=${2:-500}
shift $(($# >= 2 ? 2 : 1))
levels=("$@")
[ ${#levels[@]} -gt 0 ] || levels=(1 13)
soft="soft:${SOFT:-20}"
substeps=${SUBSTEPS:-16}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
runs=()
for level in "${levels[@]}"; do
  runs+=("$level none hang 1" "$level $soft hang $substeps" "$level $soft drag $substeps")
  if [ -n "${ARTICULATED:-}" ]; then
    runs+=("$level articulated hang $ARTICULATED" "$level articulated drag $ARTICULATED")
  fi
  if [ "${CHAIN:-0}" = 1 ]; then runs+=("$level chain hang 1"); fi
done
name_of() { echo "$out/${1}-${2/:/_}-${3}-${4}"; }
jobs=0
for run in "${runs[@]}"; do
  read -r level kind motion n <<<"$run"
  name=$(name_of "$level" "$kind" "$motion" "$n")
  valgrind --tool=callgrind --toggle-collect='BulletClone::step(float)' --callgrind-out-file="$name.cg" \
    "$bench" --steps "$level" "$kind" "$motion" "$steps" "$n" >"$name.out" 2>"$name.err" &
  jobs=$((jobs + 1))
  if [ "$jobs" -ge "${JOBS:-4}" ]; then wait -n; jobs=$((jobs - 1)); fi
done
wait
per_step() { awk -v n="$steps" '/^(summary|totals):/ { print int($2 / n); exit }' "$1"; }
extra_sum=0
extra_n=0
printf "%-6s %-12s %-5s %8s %12s  %s\n" level world motion substeps instr/step "hold"
for run in "${runs[@]}"; do
  read -r level kind motion n <<<"$run"
  name=$(name_of "$level" "$kind" "$motion" "$n")
  if [ ! -s "$name.cg" ] || ! grep -q '^level' "$name.out"; then
    echo "level $level $kind $motion failed:" >&2; cat "$name.err" >&2; exit 1
  fi
  count=$(per_step "$name.cg")
  printf "%-6s %-12s %-5s %8d %12d  %s\n" "$level" "$kind" "$motion" "$n" "$count" \
    "$(sed -E 's/^.* (hang|drag): [0-9]+ steps of [0-9]+, //' "$name.out")"
  if [ "$kind" = "$soft" ]; then
    base=$(per_step "$(name_of "$level" none hang 1).cg")
    extra_sum=$((extra_sum + count - base))
    extra_n=$((extra_n + 1))
  fi
done
echo "rope_extra_per_step $((extra_sum / extra_n))"
