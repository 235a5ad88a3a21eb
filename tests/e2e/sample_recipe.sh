#!/usr/bin/env bash
# The sample recipe in docs/yard, run as the guide shows it: trees kept out
# of the house and the path, thinned by the density map, apart and on the
# ground; POV-Ray renders the scene.
. "$(dirname "$0")/lib.sh"
prepare_folder
cp -r "$(dirname "$0")/../../docs/yard" "$FOLDER/"

(cd "$FOLDER" && "$SCATTERWRIGHT" --recipe yard/yard.toml) >"$WORK/program.out" 2>"$WORK/program.err" \
  || fail "the recipe's run failed"
expect_quiet_console

scene="$FOLDER/yard/yard.pov"
expect_placement_line "$scene" \
  'seed=2026 turn=y apart=[0-9.]* floor=on density="yard/clearing.png" avoid=House,Path avoid-margin=2' \
  "naming the density map and the avoided objects"
[ "$(grep -c $'^object { Tree\r$' "$scene")" -eq 120 ] || fail "not 120 trees"
# No tree's origin within 2 of the house's walls or of the path, each an
# axis-aligned box the include file declares.
awk -F'[<>, ]+' '
  function away(x, y, z, x1, y1, z1, x2, y2, z2,   dx, dy, dz) {
    dx = (x < x1) ? x1 - x : (x > x2 ? x - x2 : 0)
    dy = (y < y1) ? y1 - y : (y > y2 ? y - y2 : 0)
    dz = (z < z1) ? z1 - z : (z > z2 ? z - z2 : 0)
    return sqrt(dx * dx + dy * dy + dz * dz)
  }
  /^  translate/ { n++
    if (away($3, $4, $5, 20, 0, 55, 40, 10, 72) <= 2) { print "tree " n " at the house"; bad = 1 }
    if (away($3, $4, $5, 46, 0, -10, 52, 0.05, 100) <= 2) { print "tree " n " on the path"; bad = 1 } }
  END { exit bad }' "$scene" || fail "a tree stands in or near the house or the path"

render "$scene" "$WORK/yard.png"
cp "$WORK/yard.png" "$ARTEFACTS/$TEST_NAME-render.png"
cp "$scene" "$ARTEFACTS/$TEST_NAME-yard.pov"
echo "sample_recipe: passed"
