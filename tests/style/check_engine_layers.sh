#!/usr/bin/env bash
# check_engine_layers.sh ENGINE: fails, naming each, when a file of the engine
# includes a folder above its own (system, catalogue, run, povray, placement,
# preview, recipe, from the bottom up), includes Qt or anything of the windows
# (gui/) or the programs (app/), or lies loose in ENGINE itself.
# Includes that only point down cannot form a cycle between the folders.
set -euo pipefail
engine=${1:?the engine folder}
layers=(system catalogue run povray placement preview recipe)

rank() {
  local i
  for i in "${!layers[@]}"; do
    [ "${layers[$i]}" = "$1" ] && { echo "$i"; return; }
  done
  echo -1
}

faults=()
while IFS= read -r -d '' file; do
  relative=${file#"$engine"/}
  folder=${relative%%/*}
  if [ "$folder" = "$relative" ]; then
    faults+=("$relative: lies loose in engine/, outside the folders by concern")
    continue
  fi
  own=$(rank "$folder")
  if [ "$own" -lt 0 ]; then
    faults+=("$relative: $folder/ is not one of the engine's folders (${layers[*]})")
    continue
  fi
  while IFS= read -r line; do
    number=${line%%:*}
    text=${line#*:}
    if [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*[\<\"](Qt|Q[A-Z]) ]]; then
      faults+=("$relative:$number: includes Qt, which the engine does without")
    elif [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"(gui|app)/ ]]; then
      faults+=("$relative:$number: includes ${BASH_REMATCH[1]}/, which the engine lies below")
    elif [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"engine/([a-z]+)/ ]]; then
      target=${BASH_REMATCH[1]}
      other=$(rank "$target")
      if [ "$other" -lt 0 ] || [ "$other" -gt "$own" ]; then
        faults+=("$relative:$number: $folder/ includes $target/, which does not lie below it")
      fi
    fi
  done < <(grep -n 'include' "$file" || true)
done < <(find "$engine" -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)

if [ "${#faults[@]}" -gt 0 ]; then
  echo "the engine's folders do not include one way:"
  printf '%s\n' "${faults[@]}"
  exit 1
fi
echo "every engine folder includes only what lies below it, and nothing of Qt, gui/ or app/"
