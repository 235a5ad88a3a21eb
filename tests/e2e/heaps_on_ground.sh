#!/usr/bin/env bash
# The guide's heaps of stones, run as it shows it: the recipe in docs/heaps
# gathers 700 stones on the floor in 8 clusters of radius 5. The stones are
# far from spread evenly: the mean distance to each one's nearest neighbour,
# by brute force, is under three fifths of what an even scatter of as many
# over the area gives. POV-Ray renders the scene.
. "$(dirname "$0")/lib.sh"
prepare_folder
cp -r "$(dirname "$0")/../../docs/heaps" "$FOLDER/"

(cd "$FOLDER" && "$SCATTERWRIGHT" --recipe heaps/heaps.toml) >"$WORK/program.out" 2>"$WORK/program.err" \
  || fail "the recipe's run failed: $(cat "$WORK/program.err")"
expect_quiet_console

scene="$FOLDER/heaps/heaps.pov"
expect_placement_line "$scene" 'seed=12 turn=y floor=on clusters=8,5' "naming the clusters"
[ "$(grep -ac $'^object { Stone\r$' "$scene")" -eq 700 ] || fail "not 700 stones"
# Clark and Evans' ratio over the 100 x 100 area: about 1 spread evenly, near 0 in heaps.
awk -F'[<>, ]+' '/^  translate/ { n++; x[n] = $3; z[n] = $5
       if ($3 < 0 || $3 > 100 || $5 < 0 || $5 > 100) { print "stone " n " outside the area"; bad = 1 } }
     END { sum = 0
       for (i = 1; i <= n; i++) { best = 1e9
         for (j = 1; j <= n; j++) if (j != i) { d = (x[i] - x[j]) ^ 2 + (z[i] - z[j]) ^ 2; if (d < best) best = d }
         sum += sqrt(best) }
       ratio = (sum / n) / (0.5 / sqrt(n / 10000))
       if (ratio > 0.6) { print "nearest-neighbour ratio " ratio ": not heaped"; bad = 1 }
       exit bad }' "$scene" || fail "the stones are not gathered in heaps inside the area"

render "$scene" "$WORK/heaps.png"
cp "$WORK/heaps.png" "$ARTEFACTS/$TEST_NAME-render.png"
echo "heaps_on_ground: passed"
