#!/usr/bin/env bash
# The guide's forest, run as it shows it: the recipe in docs/forest places 400
# trees only where Basic.dat's camera sees them, fewer far from it; POV-Ray
# renders the scene.
. "$(dirname "$0")/lib.sh"
prepare_folder
cp -r "$(dirname "$0")/../../docs/forest" "$FOLDER/"

(cd "$FOLDER" && "$SCATTERWRIGHT" --recipe forest/forest.toml) >"$WORK/program.out" 2>"$WORK/program.err" \
  || fail "the recipe's run failed: $(cat "$WORK/program.err")"
expect_quiet_console

scene="$FOLDER/forest/forest.pov"
expect_placement_line "$scene" 'seed=2027 turn=y floor=on in-view=0.05 thin-with-distance=120,700' \
  "naming the view and the thinning"
[ "$(grep -ac $'^object { Tree\r$' "$scene")" -eq 400 ] || fail "not 400 trees"
# Basic.dat's camera stands at <50, 60, -90>: no tree lies beyond 700 from it.
awk -F'[<>, ]+' '/^  translate/ { n++; d = sqrt(($3 - 50) ^ 2 + ($4 - 60) ^ 2 + ($5 + 90) ^ 2)
       if (d > 700) { print "tree " n " at " d " from the camera"; bad = 1 } }
     END { exit bad }' "$scene" || fail "a tree lies beyond the thinning's far distance"

render "$scene" "$WORK/forest.png"
cp "$WORK/forest.png" "$ARTEFACTS/$TEST_NAME-render.png"
cp "$scene" "$ARTEFACTS/$TEST_NAME-forest.pov"
echo "forest_in_view: passed"
