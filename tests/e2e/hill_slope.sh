#!/usr/bin/env bash
# The guide's hill, as its section shows it: trees standing on the object
# Hill with the steepest slope at 30 degrees, from the command line. POV-Ray
# itself, tracing straight down at every tree's x and z, finds the hill there
# no higher than the tree's foot (it rests on the highest ground under its
# whole footprint) and no steeper than 30 degrees, while the same
# traces over the whole hill find its steep side; then it renders the scene.
. "$(dirname "$0")/lib.sh"
prepare_folder
cp "$(dirname "$0")/../../docs/hill/hill.inc" "$FOLDER/"

(cd "$FOLDER" && "$SCATTERWRIGHT" --create hill.pov --include hill.inc --object Tree --copies 110 --seed 7 \
  --turn y --apart auto --on Hill --max-slope 30 --color ForestGreen --sizes 1,3 --area 0,0,0,100,0,100) \
  >"$WORK/program.out" 2>"$WORK/program.err" || fail "the run failed: $(cat "$WORK/program.err")"
expect_quiet_console

scene="$FOLDER/hill.pov"
expect_placement_line "$scene" 'seed=7 turn=y apart=[0-9.]* on=Hill max-slope=30' "naming the hill and the slope"
[ "$(grep -ac $'^object { Tree\r$' "$scene")" -eq 110 ] || fail "not 110 trees"

# The trees' places, then the same traces over a grid of the whole hill.
places=$(awk -F'[<>, ]+' '/^  translate/ { printf "<%s, %s, %s>, ", $3, $4, $5 }' "$scene")
grid=$(for x in $(seq 1 2 99); do for z in $(seq 1 4 99); do printf '<%s, 0, %s>, ' "$x" "$z"; done; done)
cat >"$FOLDER/slopes.pov" <<SDL
#version 3.7;
#include "hill.inc"
#declare Trees = array[110] { ${places%, } }
#declare Grid = array[$(( 50 * 25 ))] { ${grid%, } }
#macro Slope(P)
  #local N = <0, 0, 0>;
  #local H = trace(Hill, <P.x, 100, P.z>, -y, N);
  #if (vlength(N) = 0) -1 #else degrees(acos(abs(N.y) / vlength(N))) #end
#end
#for (I, 0, 109)
  #local N = <0, 0, 0>;
  #local H = trace(Hill, <Trees[I].x, 100, Trees[I].z>, -y, N);
  #debug concat("\ntree ", str(Slope(Trees[I]), 0, 3), " ", str(Trees[I].y - H.y, 0, 6), "\n")
#end
#for (I, 0, $(( 50 * 25 - 1 )))
  #debug concat("\ngrid ", str(Slope(Grid[I]), 0, 3), "\n")
#end
#error "traced"
SDL
# It ends at its own #error, once every answer is out.
(cd "$FOLDER" && HOME="$WORK" povray +Islopes.pov +W1 +H1 -D -F) >"$WORK/slopes.log" 2>&1 || true
grep -q "traced" "$WORK/slopes.log" || fail "POV-Ray did not trace the hill: $(tail -5 "$WORK/slopes.log")"
[ "$(grep -ac '^tree ' "$WORK/slopes.log")" -eq 110 ] || fail "not every tree was traced"
awk '/^tree / { n++
       if ($2 < 0) { print "tree " n " stands off the hill"; bad = 1 }
       else if ($2 > 30.01) { print "tree " n " stands on a slope of " $2 " degrees"; bad = 1 }
       if ($3 < -0.001) { print "tree " n " stands " -$3 " deep in the hill below it"; bad = 1 } }
     END { exit bad }' "$WORK/slopes.log" || fail "a tree stands where the slope limit forbids"
steep=$(awk '/^grid / && $2 > 35 { n++ } END { print n + 0 }' "$WORK/slopes.log")
[ "$steep" -ge 100 ] || fail "the hill has no steep side for the limit to keep trees off ($steep places steeper than 35 degrees)"

render "$scene" "$WORK/hill.png"
cp "$WORK/hill.png" "$ARTEFACTS/$TEST_NAME-render.png"
cp "$scene" "$ARTEFACTS/$TEST_NAME-hill.pov"
echo "hill_slope: passed"
