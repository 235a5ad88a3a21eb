#!/usr/bin/env bash
# check_docs_pictures.sh ROOT: fails, naming each, when a picture in ROOT/docs
# is shown by none of the Markdown pages (README.md and docs/*.md), or when a
# page shows a picture or links a page that is not there. A picture in a
# folder below docs/ belongs to a sample scene and need only be named.
set -euo pipefail
root=$(cd "${1:?the source folder}" && pwd)
pages=("$root/README.md" "$root"/docs/*.md)
faults=()

# Every target of ![..](target) and [..](target.md#anchor), as page<TAB>target.
links() {
  local page
  for page in "${pages[@]}"; do
    grep -o '\](\([^)#]*\)[^)]*)' "$page" | sed 's/^](\([^)#]*\).*/\1/' |
      while IFS= read -r target; do
        case $target in
          http://* | https://* | '') ;;
          *) printf '%s\t%s\n' "$page" "$target" ;;
        esac
      done
  done
}

shown=()
while IFS=$'\t' read -r page target; do
  resolved=$(realpath -m "$(dirname "$page")/$target")
  if [ ! -e "$resolved" ]; then
    faults+=("${page#"$root"/}: links $target, which is not there")
  fi
  shown+=("$resolved")
done < <(links)

while IFS= read -r -d '' picture; do
  relative=${picture#"$root"/}
  if [ "$(dirname "$relative")" = docs ]; then
    found=no
    for target in "${shown[@]}"; do
      [ "$target" = "$picture" ] && found=yes && break
    done
    [ $found = yes ] || faults+=("$relative: no page shows it")
  elif ! grep -qF "$(basename "$picture")" "${pages[@]}"; then
    faults+=("$relative: no page names it")
  fi
done < <(find "$root/docs" -type f \( -name '*.png' -o -name '*.jpg' -o -name '*.svg' \) -print0 | sort -z)

if [ ${#faults[@]} -gt 0 ]; then
  printf '%s\n' "${faults[@]}" >&2
  exit 1
fi
