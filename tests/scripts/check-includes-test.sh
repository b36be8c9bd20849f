#!/usr/bin/env bash
# The include check passes a tree that keeps the one-way rule and fails each kind of break.
set -euo pipefail
check=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

make_tree() {
  rm -rf "$tmp/src"
  mkdir -p "$tmp/src"/{platform,core/ui,hostlink/ui,session/ui,control,app/ui}
  echo '#include "platform/Cp850.h"' >"$tmp/src/core/A.cpp"
  echo '#include "core/ui/QtTextView.h"' >"$tmp/src/session/ui/B.cpp"
  echo '#include "hostlink/Port.h"' >"$tmp/src/control/C.cpp"
  echo '#include "control/ui/MainMenu.h"' >"$tmp/src/app/ui/D.cpp"
  echo '#include "Beside.h"' >"$tmp/src/platform/E.cpp"
}

expect() {  # expect pass|fail description
  if "$check" "$tmp/src" >"$tmp/out" 2>&1; then got=pass; else got=fail; fi
  if [ "$got" != "$1" ]; then
    echo "expected $1 for: $2"; cat "$tmp/out"; exit 1
  fi
}

make_tree
expect pass "a tree that keeps the rule"

cases=(
  "hostlink/X.cpp|#include \"session/Fetch.h\"|a lower folder includes a higher one"
  "core/X.h|#include \"app/ProgramFrame.h\"|core includes app"
  "session/X.cpp|#include \"session/ui/ChannelWindow.h\"|logic includes its own ui"
  "control/X.cpp|#include \"core/ui/UiText.h\"|logic includes core ui"
  "session/ui/X.cpp|#include \"control/ui/MainMenu.h\"|a ui folder includes a later ui folder"
  "core/X.cpp|#include \"gui/Thing.h\"|an unknown folder"
)
for c in "${cases[@]}"; do
  IFS='|' read -r file line what <<<"$c"
  make_tree
  echo "$line" >"$tmp/src/$file"
  expect fail "$what"
done
echo "include check: all cases as expected"
