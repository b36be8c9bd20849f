#!/usr/bin/env bash
# Installs what the build needs, checks includes and formatting, builds everything and runs
# every test.
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
# direwolf: the soundcard modem that the agw: line test runs against
qvrx_install_packages clang-format dpkg-dev file lintian appstream direwolf
"$QVRX_TOP/scripts/check-includes.sh"
"$QVRX_TOP/scripts/check-format.sh"
qvrx_build
cd "$QVRX_BUILD"
QT_QPA_PLATFORM=offscreen QVRX_NO_SOUND=1 ctest --output-on-failure --timeout 300 -j"$(nproc)"
