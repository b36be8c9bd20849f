#!/usr/bin/env bash
# Checks that includes inside src/ run one way. The folders stand in the order
#   platform -> tnc -> core -> hostlink -> session -> control -> files -> app
# A logic folder includes its own folder and those before it, never a ui folder. A folder's ui/
# includes logic and ui of its own folder and of those before it. app includes anything.
# Prints every include against the rule and fails when there is one.
set -euo pipefail

src=${1:-$(cd "$(dirname "$0")/.." && pwd)/src}
order=(platform tnc core hostlink session control files app)

rank() {
  local i
  for i in "${!order[@]}"; do
    [ "${order[$i]}" = "$1" ] && { echo "$i"; return; }
  done
  echo -1
}

bad=0
while IFS= read -r -d '' file; do
  rel=${file#"$src"/}
  from=${rel%%/*}
  [ "$from" = app ] && continue
  from_rank=$(rank "$from")
  if [ "$from_rank" -lt 0 ]; then
    echo "$rel: folder '$from' is not in the layer order"
    bad=1
    continue
  fi
  from_ui=0
  [[ $rel == "$from"/ui/* ]] && from_ui=1
  while IFS= read -r line; do
    target=${line#*\"}
    target=${target%\"*}
    to=${target%%/*}
    [ "$to" = "$target" ] && continue  # a header beside the file
    to_rank=$(rank "$to")
    to_ui=0
    [[ $target == "$to"/ui/* ]] && to_ui=1
    reason=""
    if [ "$to_rank" -lt 0 ]; then
      reason="unknown folder '$to'"
    elif [ "$to_rank" -gt "$from_rank" ]; then
      reason="$from includes $to, which stands after it"
    elif [ "$from_ui" -eq 0 ] && [ "$to_ui" -eq 1 ]; then
      reason="logic includes a ui folder"
    fi
    if [ -n "$reason" ]; then
      echo "$rel: #include \"$target\": $reason"
      bad=1
    fi
  done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

if [ "$bad" -ne 0 ]; then
  echo "Includes against the one-way rule (see CONTRIBUTING.md)."
  exit 1
fi
echo "Includes run one way."
