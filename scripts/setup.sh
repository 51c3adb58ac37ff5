#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need.
# Idempotent: when every package is already there it only runs dpkg-query.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config ninja-build
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libpng-dev zlib1g-dev fonts-dejavu-core fonts-wqy-microhei
  libgl-dev libgl1-mesa-dri libglx-mesa0 libegl-mesa0 mesa-utils
  libglm-dev libbullet-dev
  libopenal-dev libopenal1 libsndfile1-dev sox
  libsqlite3-dev libcurl4-openssl-dev nlohmann-json3-dev uuid-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev libcpp-httplib-dev
  xvfb xauth
  clang libclang-rt-dev llvm
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO=sudo; else
    echo "setup: missing packages (${missing[*]}) and not root; run as root" >&2
    exit 1
  fi
else
  SUDO=
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
