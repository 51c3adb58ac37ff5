#!/usr/bin/env bash
# Where a headless frame of a real autoplay goes, in instructions (callgrind), against Bullet's own
# step of the same world: the game's physics step with its components (transforms in, poses out,
# reports delivered) and the whole frame, per frame, as multiples of Bullet's step.
#
# callgrind dumps once per frame. A frame in which a level is made or replaced (Game::Reset: the
# template copied, the old level going), a shared library is opened (libcurl at the first
# request) or a sound is read and decoded (at its first play) is a load frame: load frames are
# summed and shown apart from the steady frames, never dropped. Start-up before the first frame
# and the shutdown after the last are left out of both.
#
# Bullet's step of the game's world has the bodies only: the game's rope is simulated by its own
# solver. So the whole frame is shown against two floors: (a) Bullet's step of the bodies alone
# ("the whole frame but the rope" leaves the rope out on the other side too), and (b) Bullet's
# step with the rope in it, held the cheapest way found: its steps here plus what such a rope adds
# to each of Bullet's steps in which the game steps a rope, as rope_floor.sh counts it (with
# whether the rope held) on the levels FLOOR_LEVELS (default 1 and 13) with bench_level_physics
# (found beside the game's build, or LEVEL_PHYSICS_BENCH). ROPE_EXTRA=N gives that figure instead
# of counting it.
#   bench/physics/frame_split.sh SNIPDROP_BINARY [FRAMES] [ASSETS_DIR] [TOP] [CALLERS]
# TOP > 0 also lists the TOP functions with the most inclusive instructions per steady frame;
# CALLERS (a regex of function names) lists who calls those in steady frames, and at what cost.
set -euo pipefail
bin=${1:?usage: frame_split.sh SNIPDROP_BINARY [FRAMES] [ASSETS_DIR] [TOP] [CALLERS]}
frames=${2:-2400}
assets=${3:-$(cd "$(dirname "$0")/../.." && pwd)/assets}
top=${4:-0}
callers=${5:-}
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
valgrind --tool=callgrind --dump-before='engine::World::runFrame*' --callgrind-out-file="$out/cg" \
  "$bin" --assets "$assets" --headless --autoplay --frames "$frames" --data-dir "$out/data" >/dev/null 2>&1
python3 "$here/frame_costs.py" "$out/cg" --top "$top" --callers "$callers" --load '^Game::Reset\(\)$|^engine::SharedLibrary::open\(|^engine::AudioClip::load\(' \
  --fn 'frame=^engine::World::runFrame\(double\)' \
  --fn 'physics=^engine::PhysicsSystem::fixedStep\(engine::World&, float\)' \
  --fn 'bridge=^engine::PhysicsWorld::step\(float\)' \
  --fn 'bullet=^btDiscreteDynamicsWorld::stepSimulation\(' \
  --fn 'rope=^engine::RopeSystem::fixedStep\(engine::World&, float\)' \
  --calls 'ropesteps=^engine::RopeSimulation::beginStep\(' >"$out/costs"
extra=${ROPE_EXTRA:-}
if [ -z "$extra" ]; then
  bench=${LEVEL_PHYSICS_BENCH:-$(dirname "$bin")/../bench/game/bench_level_physics}
  if [ -x "$bench" ]; then
    # shellcheck disable=SC2086
    "$here/rope_floor.sh" "$bench" 500 ${FLOOR_LEVELS:-1 13} >"$out/floor"
    sed 's/^/  /' "$out/floor"
    extra=$(awk '$1 == "rope_extra_per_step" { print $2 }' "$out/floor")
  else
    echo "no $bench: no floor with a rope (set LEVEL_PHYSICS_BENCH or ROPE_EXTRA)"
  fi
fi
sed -n '/^most\|^callers/q;p' "$out/costs" | grep -v '^  ' || true
value() { awk -v kind="$1" -v label="$2" '
  /^[a-z]+ frames:/ { current = $1 } current == kind && $1 == label { print $2 }' "$out/costs"; }
count() { awk -v kind="$1" '$1 == kind && $2 == "frames:" { gsub(",", "", $3); print $3 }' "$out/costs"; }
report() {
  local kind=$1 n bullet world physics rope run ropesteps floor
  n=$(count "$kind")
  bullet=$(value "$kind" bullet); world=$(value "$kind" bridge); physics=$(value "$kind" physics)
  rope=$(value "$kind" rope); run=$(value "$kind" frame); ropesteps=$(value "$kind" ropesteps)
  echo "$kind frames ($n of $frames), instructions:"
  if [ "${n:-0}" -eq 0 ] || [ "${bullet:-0}" -eq 0 ]; then echo "  (none)"; return; fi
  printf "  Bullet's step of the game's world   %12d  1.000x\n" "$bullet"
  printf "  the bridge's step (PhysicsWorld)    %12d  %.3fx\n" "$world" "$(echo "$world / $bullet" | bc -l)"
  printf "  the game's physics step (components)%12d  %.3fx\n" "$physics" "$(echo "$physics / $bullet" | bc -l)"
  printf "  the rope solver                     %12d  %.3fx\n" "$rope" "$(echo "$rope / $bullet" | bc -l)"
  printf "  the rope and the physics step       %12d  %.3fx\n" "$((rope + physics))" "$(echo "($rope + $physics) / $bullet" | bc -l)"
  printf "  the whole frame                     %12d  %.3fx\n" "$run" "$(echo "$run / $bullet" | bc -l)"
  printf "  the whole frame but the rope        %12d  %.3fx\n" "$((run - rope))" "$(echo "($run - $rope) / $bullet" | bc -l)"
  printf "  per frame                           %12d\n" "$((run / n))"
  echo "  the whole frame against"
  printf "    (a) Bullet without the rope       %12d  %.3fx\n" "$bullet" "$(echo "$run / $bullet" | bc -l)"
  if [ -n "$extra" ]; then
    floor=$((bullet + extra * ropesteps))
    printf "    (b) Bullet holding the rope       %12d  %.3fx  (%d rope steps, +%d each)\n" "$floor" \
      "$(echo "$run / $floor" | bc -l)" "$ropesteps" "$extra"
  fi
}
report steady
report load
if [ "$top" -gt 0 ] || [ -n "$callers" ]; then sed -n '/^most\|^callers/,$p' "$out/costs"; fi
