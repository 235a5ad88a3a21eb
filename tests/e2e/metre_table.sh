#!/usr/bin/env bash
# Tea boxes on POV-Ray's balcony table, a scene modelled in metres: an area
# box of whole metres finds no table top, and one of decimals, 0.8 by 0.8
# around the table, places every copy there at positions of one decimal.
# POV-Ray declares each written copy, measures it and traces the table below
# it: each lies inside the 0.8 x 0.8 area and stands on the table top.
. "$(dirname "$0")/lib.sh"
prepare_folder balcony.inc
cp /usr/share/doc/povray/examples/advanced/balcony/table.inc "$FOLDER/" \
  || fail "POV-Ray's balcony example is missing: install povray-examples"

common=(--include balcony.inc --object TeaBox --copies 12 --seed 5 --turn y --on TableY --no-random-sizes)
# Whole metres: the table top, 0.97 across, lies between the whole positions.
(cd "$FOLDER" && "$SCATTERWRIGHT" --create whole.pov "${common[@]}" --area 3,0,-3,4,0,-2) \
  >"$WORK/whole.out" 2>"$WORK/whole.err" && fail "a run of whole metres found the table top"
grep -q 'places traced straight down onto "TableY" met its surface in the area box, at x from 3 to 4' "$WORK/whole.err" \
  || fail "no refusal for the whole metres: $(cat "$WORK/whole.err")"
[ -e "$FOLDER/whole.pov" ] && fail "the refused run left a scene"

(cd "$FOLDER" && "$SCATTERWRIGHT" --create table.pov "${common[@]}" --area 2.9,0,-2.9,3.7,0,-2.1) \
  >"$WORK/program.out" 2>"$WORK/program.err" || fail "the run failed: $(cat "$WORK/program.err")"
expect_quiet_console
scene="$FOLDER/table.pov"
expect_placement_line "$scene" 'seed=5 turn=y position-decimals=1 on=TableY' "with the decimals"
grep -aq '^  translate < [0-9-]*\.[0-9], [0-9.]*, -[0-9]\.[0-9] >' "$scene" || fail "no position with a decimal"

# Each block declared as it is written, then measured and traced by POV-Ray.
awk '/^object \{ / { sub(/^object \{ /, "#declare Copy = object { ") } { print }
     /^       \}\r?$/ { print "#declare Low = min_extent(Copy); #declare High = max_extent(Copy);"
                       print "#declare Middle = (Low + High) / 2; #declare N = <0, 0, 0>;"
                       print "#declare Top = trace(TableY, <Middle.x, 5, Middle.z>, -y, N);"
                       print "#debug concat(\"\\ncopy \", vstr(3, Middle, \" \", 0, 6), \" \", str(Low.y, 0, 6), \" \", str(Top.y, 0, 6), \" \", str(vlength(N), 0, 3), \"\\n\")" }
     END { print "#error \"traced\"" }' "$scene" >"$FOLDER/probe.pov"
(cd "$FOLDER" && HOME="$WORK" povray +Iprobe.pov +W1 +H1 -D -F) >"$WORK/probe.log" 2>&1 || true
grep -q "traced" "$WORK/probe.log" || fail "POV-Ray did not trace the copies: $(tail -5 "$WORK/probe.log")"
[ "$(grep -ac '^copy ' "$WORK/probe.log")" -eq 12 ] || fail "not 12 copies traced"
awk '/^copy / { n++
       # The box reaches 0.05 from its origin, which lies in the area.
       if ($2 < 2.85 || $2 > 3.75 || $4 < -2.95 || $4 > -2.05) { print "copy " n " lies outside the area: " $0; bad = 1 }
       if ($7 != 1) { print "copy " n " has no table below it"; bad = 1 }
       d = $5 - $6; if (d < 0) d = -d
       if (d > 0.0001) { print "copy " n " stands " d " off the table top"; bad = 1 }
       places[$2 " " $4] = 1 }
     END { for (p in places) k++; if (k < 8) { print "only " k " places among 12 copies"; bad = 1 }; exit bad }' \
  "$WORK/probe.log" || fail "a copy is not on the table top inside the area"

render "$scene" "$WORK/table.png"
echo "metre_table: passed"
