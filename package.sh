#!/usr/bin/env bash
# Installs what the build needs, builds, and makes the Debian package
# quorvex_VERSION_ARCH.deb in the top folder (or in DIR).
#   ./package.sh [DIR]
# Install it with: sudo apt install ./quorvex_VERSION_ARCH.deb
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
out=${1:-$QVRX_TOP}
mkdir -p "$out"
# dpkg-shlibdeps (dpkg-dev) finds the packages of the libraries the binaries use; CPack picks
# the binaries it asks about with file.
qvrx_install_packages dpkg-dev file
qvrx_build
deb=$("$QVRX_TOP/scripts/make-deb.sh" "$QVRX_BUILD" "$out")
echo "$deb"
