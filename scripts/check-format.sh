#!/usr/bin/env bash
# Checks that every C++ source follows .clang-format; prints the files that do not.
# Fix them with: clang-format -i FILE...
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
mapfile -d '' files < <(find src tests tools bench -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
bad=()
for f in "${files[@]}"; do
  clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if [ ${#bad[@]} -gt 0 ]; then
  printf 'Not formatted: %s\n' "${bad[@]}"
  echo "Run: clang-format -i ${bad[*]}"
  exit 1
fi
echo "Formatting follows .clang-format (${#files[@]} files)."
