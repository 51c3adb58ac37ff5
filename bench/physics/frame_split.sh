#!/usr/bin/env bash
# Where a headless frame of a real autoplay goes, in instructions (callgrind), against Bullet's own
# step of the same world: the game's physics step with its components (transforms in, poses out,
# reports delivered) and the whole frame, per frame, as multiples of Bullet's step.
#   bench/physics/frame_split.sh SNIPDROP_BINARY [FRAMES] [ASSETS_DIR]
set -euo pipefail
bin=${1:?usage: frame_split.sh SNIPDROP_BINARY [FRAMES] [ASSETS_DIR]}
frames=${2:-2400}
assets=${3:-$(cd "$(dirname "$0")/../.." && pwd)/assets}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$out/cg" "$bin" --assets "$assets" --headless --autoplay \
  --frames "$frames" --data-dir "$out/data" >/dev/null 2>&1
callgrind_annotate --inclusive=yes "$out/cg" 2>/dev/null >"$out/annotated"
cost() { grep -m1 -E "$1" "$out/annotated" | awk '{gsub(",", "", $1); print $1}'; }
run=$(cost 'World::runFrame\(double\) \[')
physics=$(cost 'PhysicsSystem::fixedStep\(engine::World&, float\) \[')
world=$(cost 'PhysicsWorld::step\(float\) \[')
bullet=$(grep -A40 'void PhysicsWorld::step\|bool PhysicsWorld::step' "$out/annotated" | grep -m1 '=> .*btDiscreteDynamicsWorld::stepSimulation' | awk '{gsub(",", "", $1); print $1}')
rope=$(cost 'RopeSystem::fixedStep\(engine::World&, float\) \[')
echo "over $frames frames of headless autoplay (instructions):"
printf "  Bullet's step of the game's world   %12d  1.000x\n" "$bullet"
printf "  the bridge's step (PhysicsWorld)    %12d  %.3fx\n" "$world" "$(echo "$world / $bullet" | bc -l)"
printf "  the game's physics step (components)%12d  %.3fx\n" "$physics" "$(echo "$physics / $bullet" | bc -l)"
printf "  the rope solver                     %12d  %.3fx\n" "$rope" "$(echo "$rope / $bullet" | bc -l)"
printf "  the whole frame                     %12d  %.3fx\n" "$run" "$(echo "$run / $bullet" | bc -l)"
printf "  the whole frame but the rope        %12d  %.3fx\n" "$((run - rope))" "$(echo "($run - $rope) / $bullet" | bc -l)"
printf "  per frame                           %12d\n" "$((run / frames))"
