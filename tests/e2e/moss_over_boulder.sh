#!/usr/bin/env bash
# The guide's mossy boulder, run as it shows it: the recipe in docs/moss
# covers every side of a boulder with tufts, each turned to the surface by a
# matrix; POV-Ray renders the scene.
. "$(dirname "$0")/lib.sh"
prepare_folder
cp -r "$(dirname "$0")/../../docs/moss" "$FOLDER/"

(cd "$FOLDER" && "$SCATTERWRIGHT" --recipe moss/moss.toml) >"$WORK/program.out" 2>"$WORK/program.err" \
  || fail "the recipe's run failed: $(cat "$WORK/program.err")"
expect_quiet_console

scene="$FOLDER/moss/moss.pov"
expect_placement_line "$scene" 'seed=7 turn=y over=Boulder align=1 max-slope=180 colors=\*Green\*,Khaki' \
  "naming the covered boulder"
[ "$(grep -ac $'^object { Tuft\r$' "$scene")" -eq 6000 ] || fail "not 6000 tufts"
[ "$(grep -ac '^  matrix < ' "$scene")" -eq 6000 ] || fail "not every tuft is turned to the surface"
# Some tufts face down, under the boulder's overhang: its underside is covered too.
awk -F'[<>, ]+' '/^  matrix/ { if ($7 < -0.5) down++ } END { exit !(down > 0) }' "$scene" \
  || fail "no tuft faces down: the underside is bare"

render "$scene" "$WORK/moss.png"
cp "$WORK/moss.png" "$ARTEFACTS/$TEST_NAME-render.png"
echo "moss_over_boulder: passed"
