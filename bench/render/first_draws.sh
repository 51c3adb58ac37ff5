#!/usr/bin/env bash
# What llvmpipe compiles while a program starts and draws: runs the command given with
# LlvmJitLog.c preloaded and prints, by kind, how many pieces of code the driver made and the
# milliseconds they took. A triangle set-up ("setup_variant") is made per distinct layout of a
# fragment shader's inputs in each context and never comes from the disk cache.
#   bench/render/first_draws.sh "build/app/snipdrop --frames 1 --data-dir D"
set -euo pipefail
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
llvm=$(find /usr/lib /lib -name 'libLLVM-*.so.1' 2>/dev/null | sort -V | tail -1)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cc -shared -fPIC -O1 -o "$out/jitlog.so" "$(dirname "$0")/LlvmJitLog.c" -ldl "$llvm"
LD_PRELOAD="$out/jitlog.so" bash -c "exec $1" 2>"$out/log" >/dev/null || true
grep '^\[llvm\] code' "$out/log" | sed -E 's/_[0-9]+ / /' |
  awk '{n[$3]++; ms[$3]+=$4} END {for (k in n) printf "%-24s %3d  %7.2f ms\n", k, n[k], ms[k]}' | sort
grep '^\[llvm\] optimised' "$out/log" | awk '{n++; ms+=$3} END {printf "%-24s %3d  %7.2f ms\n", "optimisation runs", n, ms}'
