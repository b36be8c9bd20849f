#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing) and builds into ./build.
# Sourced by run.sh and test.sh.
set -euo pipefail

QVRX_TOP=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
QVRX_BUILD=${QVRX_BUILD:-$QVRX_TOP/build}

qvrx_install_packages() {
  local wanted=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev libasound2-dev
                libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core
                qt6-translations-l10n "$@")
  local missing=()
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

qvrx_build() {
  cmake -S "$QVRX_TOP" -B "$QVRX_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$QVRX_BUILD"
}
