#!/usr/bin/env bash
# Makes the Debian package from a built build folder and moves it into OUT_DIR; prints its path.
# CPack stages the files in a temporary folder, so neither folder keeps any leftovers.
#   scripts/make-deb.sh BUILD_DIR OUT_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
out=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/cpack" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  exit 1
fi
debs=("$work"/cpack/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "make-deb.sh: CPack made no single .deb:" >&2
  cat "$work/cpack.log" >&2
  exit 1
fi
mv "${debs[0]}" "$out/"
echo "$out/${debs[0]##*/}"
