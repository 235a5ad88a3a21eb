# Sourced by the footprint tests: POV-Ray measures how the copies a run stood
# on an object lie on its surface, under each copy's whole outline.
#
# footprint_check SCENE INCLUDE GROUND GRID writes $WORK/footprint.log with a
# line for each copy block of SCENE:
#   copy N SIZE SINK GAP MISSES
# On a GRID x GRID grid over the copy's box, POV-Ray traces the copy from below
# and GROUND from above: SIZE is the box's diagonal, SINK the most GROUND rises
# above the copy's underside, GAP the copy's lowest point above the highest
# point of GROUND under it, and MISSES the traces under the copy that missed GROUND.
footprint_check() {
  local scene=$1 include=$2 ground=$3 grid=$4 check="$FOLDER/footprint-check.pov" copies
  copies=$(grep -ac '^object { ' "$scene")
  {
    printf '#version 3.7;\n#include "colors.inc"\n#include "%s"\n#declare Copies = array[%s];\n' "$include" "$copies"
    awk '/^object \{ / { sub(/^object \{ /, "#declare Copies[" n++ "] = object { "); inside = 1 }
         inside { print }
         /^       \}/ { inside = 0 }' "$scene" | tr -d '\r'
    cat <<SDL
#for (I, 0, $copies - 1)
  #local Copy = Copies[I];
  #local Lo = min_extent(Copy);
  #local Hi = max_extent(Copy);
  #local Sink = -1e9;
  #local Lowest = 1e9;
  #local Highest = -1e9;
  #local Misses = 0;
  #for (A, 0, $grid)
    #for (B, 0, $grid)
      #local P = <Lo.x + (Hi.x - Lo.x) * A / $grid, 0, Lo.z + (Hi.z - Lo.z) * B / $grid>;
      #local N = <0, 0, 0>;
      #local Under = trace(Copy, <P.x, Lo.y - 1, P.z>, y, N);
      #if (vlength(N) > 0)
        #local M = <0, 0, 0>;
        #local Ground = trace($ground, <P.x, Hi.y + 1000, P.z>, -y, M);
        #if (vlength(M) > 0)
          #local Sink = max(Sink, Ground.y - Under.y);
          #local Highest = max(Highest, Ground.y);
        #else
          #local Misses = Misses + 1;
        #end
        #local Lowest = min(Lowest, Under.y);
      #end
    #end
  #end
  #debug concat("\ncopy ", str(I + 1, 0, 0), " ", str(vlength(Hi - Lo), 0, 6), " ", str(Sink, 0, 6), " ",
                str(Lowest - Highest, 0, 6), " ", str(Misses, 0, 0), "\n")
#end
#error "checked"
SDL
  } >"$check"
  # It ends at its own #error, once every answer is out.
  (cd "$FOLDER" && HOME="$WORK" povray +Ifootprint-check.pov +W1 +H1 -D -F) >"$WORK/footprint.log" 2>&1 || true
  grep -q 'directive: checked' "$WORK/footprint.log" || fail "POV-Ray did not check the footprints: $(tail -5 "$WORK/footprint.log")"
  [ "$(grep -ac '^copy ' "$WORK/footprint.log")" -eq "$copies" ] || fail "POV-Ray did not check every copy"
}
