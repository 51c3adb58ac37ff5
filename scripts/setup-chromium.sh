#!/usr/bin/env bash
# Installs headless Chromium (Debian's package) to look at the backend's page:
#   chromium --headless --no-sandbox --screenshot=page.png --window-size=1200,900 http://127.0.0.1:3000/
# Not needed by the build or the tests.
set -euo pipefail
if dpkg-query -W -f='${Status}' chromium 2>/dev/null | grep -q "install ok installed"; then exit 0; fi
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends chromium fonts-dejavu-core
