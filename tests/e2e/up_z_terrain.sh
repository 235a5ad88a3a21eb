#!/usr/bin/env bash
# A scene with z up, through the command line and the Placement window's Up
# axis: upright and leaning planks turned about z on POV-Ray's balcony
# terrain, on the floor z = Z1, along a ramp's normal, and kept apart across
# x-y, with no rotation by hand. POV-Ray is the oracle: each written block
# becomes a transform whose vtransform gives the copy's origin and own z, and
# traces along -z find the surface under it.
. "$(dirname "$0")/lib.sh"
prepare_folder upz.inc
cp /usr/share/doc/povray/examples/advanced/balcony/terrain.inc "$FOLDER/" \
  || fail "POV-Ray's balcony example is missing: install povray-examples"

run() { # scene, options...
  local scene=$1; shift
  (cd "$FOLDER" && "$SCATTERWRIGHT" --create "$scene" --include upz.inc --object Plank --color Red \
     --no-random-sizes --up z --turn z "$@") >"$WORK/program.out" 2>"$WORK/program.err" \
    || fail "the run of $scene failed: $(cat "$WORK/program.err")"
  expect_quiet_console
}

# One line per copy, from POV-Ray: its origin, its own z and x, its lowest
# z, the surface found along -z under its origin with the normal there, the
# lowest and highest surface under a 5 x 5 grid over its box, the surface met
# along its own -z from 1 above its origin with the normal there, and whether
# its origin lies inside the object to avoid.
ask_povray() { # scene, surface object[, object to avoid]
  awk -v surface="$2" -v avoided="${3:-Plank}" '
    { sub(/\r$/, "") }
    /^object \{ / { name = $3; steps = ""; inside = 1; next }
    inside && /^  (rotate|scale|translate|matrix) / { steps = steps $0 "\n"; next }
    inside && /^       \}/ { inside = 0
      print "#declare T = transform {\n" steps "}"
      print "#declare O = vtransform(<0, 0, 0>, T);"
      print "#declare U = vtransform(<0, 0, 1>, T) - O; #declare L = vtransform(<1, 0, 0>, T) - O;"
      print "#declare C = object { " name " transform T }"
      print "#declare Low = min_extent(C); #declare High = max_extent(C);"
      print "#declare N = <0, 0, 0>; #declare Hit = trace(" surface ", <O.x, O.y, 1000>, -z, N);"
      print "#declare Lowest = 1e9; #declare Highest = -1e9; #declare Missed = 0;"
      print "#for (I, 0, 4) #for (J, 0, 4)"
      print "  #declare M = <0, 0, 0>;"
      print "  #declare P = trace(" surface ", <Low.x + (High.x - Low.x) * I / 4, Low.y + (High.y - Low.y) * J / 4, 1000>, -z, M);"
      print "  #if (vlength(M) = 0) #declare Missed = Missed + 1; #else"
      print "    #declare Lowest = min(Lowest, P.z); #declare Highest = max(Highest, P.z); #end"
      print "#end #end"
      print "#declare Own = vnormalize(U); #declare K = <0, 0, 0>; #declare Met = trace(" surface ", O + Own, -Own, K);"
      print "#write (Out, vstr(3, O, \" \", 0, 9), \" \", vstr(3, U, \" \", 0, 9), \" \", vstr(3, L, \" \", 0, 9), \" \", str(Low.z, 0, 9), \" \", str(Hit.z, 0, 9), \" \", vstr(3, N, \" \", 0, 9), \" \", str(Lowest, 0, 9), \" \", str(Highest, 0, 9), \" \", str(Missed, 0, 0), \" \", str(vlength(Met - O), 0, 9), \" \", str(vdot(vnormalize(K + <0, 0, 1e-30>), Own), 0, 9), \" \", str(inside(" avoided ", O), 0, 0), \"\\n\")" }
    BEGIN { print "#include \"upz.inc\"\n#include \"transforms.inc\"\n#fopen Out \"copies.txt\" write" }
    END { print "#fclose Out\n#error \"traced\"" }' "$FOLDER/$1" >"$FOLDER/probe.pov"
  rm -f "$FOLDER/copies.txt"
  (cd "$FOLDER" && HOME="$WORK" povray +Iprobe.pov +W1 +H1 -D -F) >"$WORK/probe.log" 2>&1 || true
  grep -q "traced" "$WORK/probe.log" || fail "POV-Ray did not trace the copies of $1: $(tail -5 "$WORK/probe.log")"
  cp "$FOLDER/copies.txt" "$WORK/$1.copies"
}

# Fields of a line of copies.txt: 1-3 origin, 4-6 own z, 7-9 own x, 10 lowest
# z, 11 surface z under the origin, 12-14 normal there, 15-16 lowest and
# highest surface under the box, 17 grid traces that missed, 18 how far from
# its origin the surface lies along its own -z, 19 the cosine between its own z
# and the normal met there, 20 whether its origin is inside the object avoided.
COPY_FIELDS='function len(a, b, c) { return sqrt(a * a + b * b + c * c) }
  function up_cos() { return $6 / len($4, $5, $6) }
  function normal_cos() { return ($4 * $12 + $5 * $13 + $6 * $14) / len($4, $5, $6) / len($12, $13, $14) }'

# 1. Leaning planks on the terrain, turned about z after a lean of up to 25
# degrees: every copy has the terrain under it and rests on it, its lowest
# point no more than 1 % of its size (4.1) below the lowest surface under it
# nor above the highest, and its own z leans from the scene's z by 25 at most.
run leaning.pov --copies 30 --seed 11 --on Land --lean 25 --area 10,-100,0,90,-20,40
scene="$FOLDER/leaning.pov"
expect_placement_line "$scene" 'seed=11 turn=z on=Land up=z lean=25' "that records up=z"
[ "$(grep -c $'^object { Plank\r$' "$scene")" -eq 30 ] || fail "not 30 blocks"
# The turn about the scene's up is written as one about z, first of each block.
[ "$(grep -A6 $'^object { Plank\r$' "$scene" | grep -c '^  rotate < 0, 0, [0-9]* >')" -ge 30 ] \
  || fail "the turn is not written as rotate < 0, 0, A >: $(grep -m3 '^  rotate' "$scene")"
ask_povray leaning.pov Land
[ "$(wc -l <"$WORK/leaning.pov.copies")" -eq 30 ] || fail "POV-Ray did not answer for 30 copies"
awk "$COPY_FIELDS"'
  { n++
    if (len($12, $13, $14) == 0) { print "copy " n " has no terrain under its origin"; bad = 1 }
    if ($10 < $15 - 0.041 || $10 > $16 + 0.041) { print "copy " n " lowest z " $10 " is off the surface under it, " $15 " to " $16; bad = 1 }
    if (up_cos() < cos(25 * 3.14159265358979 / 180) - 1e-9) { print "copy " n " leans more than 25 degrees from z"; bad = 1 }
    if (up_cos() < cos(3 * 3.14159265358979 / 180)) leaning++ }
  END { if (leaning < 10) { print "only " leaning " of 30 copies lean more than 3 degrees"; bad = 1 }; exit bad }' \
  "$WORK/leaning.pov.copies" || fail "a leaning plank does not stand on the terrain along z"

# 2. Upright planks on the terrain, kept 6 apart across x-y, 25 and then 10
# more appended: each one's own z is the scene's z, its long side lies level
# and faces its own way, and no two origins, of either run, come nearer than 6
# across x-y.
run apart.pov --copies 25 --seed 4 --on Land --apart 6 --area 10,-100,0,90,-20,40
(cd "$FOLDER" && "$SCATTERWRIGHT" --append apart.pov --object Plank --color Red --no-random-sizes --up z --turn z \
   --copies 10 --seed 5 --on Land --apart 6 --area 10,-100,0,90,-20,40) >"$WORK/program.out" 2>"$WORK/program.err" \
  || fail "the appended run failed: $(cat "$WORK/program.err")"
ask_povray apart.pov Land
[ "$(wc -l <"$WORK/apart.pov.copies")" -eq 35 ] || fail "POV-Ray did not answer for 35 copies"
awk "$COPY_FIELDS"'
  { n++; x[n] = $1; y[n] = $2
    if (len($12, $13, $14) == 0) { print "copy " n " has no terrain under its origin"; bad = 1 }
    if (up_cos() < 1 - 1e-12) { print "copy " n " is not upright along z"; bad = 1 }
    if ($9 > 1e-9 || $9 < -1e-9) { print "copy " n " has its long side out of level"; bad = 1 }
    if ($10 < $15 - 0.041 || $10 > $16 + 0.041) { print "copy " n " is off the surface under it"; bad = 1 }
    facing[sprintf("%.2f %.2f", $7, $8)] = 1 }
  END { for (f in facing) k++; if (k < 10) { print "only " k " ways faced by 35 copies"; bad = 1 }
        for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++)
          if (sqrt((x[i] - x[j]) ^ 2 + (y[i] - y[j]) ^ 2) < 6 - 1e-9) { print "copies " i " and " j " nearer than 6 across x-y"; bad = 1 }
        exit bad }' "$WORK/apart.pov.copies" || fail "upright planks on the terrain are not upright, level or apart"

# 3. On the floor z = 7, leaning up to 30 degrees: each lowest point lies on
# it, to the single precision of POV-Ray's boxes.
run floor.pov --copies 20 --seed 8 --on-floor --lean 30 --area 0,0,7,50,50,20
ask_povray floor.pov Ramp
awk "$COPY_FIELDS"'
  { n++
    if ($10 < 7 - 0.0005 || $10 > 7 + 0.0005) { print "copy " n " lowest z " $10 " is not on the floor 7"; bad = 1 }
    if ($3 < 7 || $3 > 20.7) { print "copy " n " origin z " $3 " is outside the box"; bad = 1 }
    if (up_cos() < cos(30 * 3.14159265358979 / 180) - 1e-9) { print "copy " n " leans more than 30 degrees"; bad = 1 } }
  END { exit bad }' "$WORK/floor.pov.copies" || fail "a plank does not rest on the floor z = 7"

# 4. Along the ramp's normal with --align 1: each copy's own z is the normal,
# and it rests on the ramp.
run aligned.pov --copies 15 --seed 2 --on Ramp --align 1 --area -30,-30,-40,30,30,40
ask_povray aligned.pov Ramp
awk "$COPY_FIELDS"'
  { n++
    if (len($12, $13, $14) == 0) { print "copy " n " has no ramp under it"; bad = 1 }
    else if (normal_cos() < 1 - 1e-9) { print "copy " n " is not turned to the normal: cos " normal_cos(); bad = 1 }
    if ($10 < $15 - 0.041 || $10 > $16 + 0.041) { print "copy " n " is off the ramp"; bad = 1 } }
  END { if (n != 15) { print n " copies answered"; bad = 1 }; exit bad }' "$WORK/aligned.pov.copies" \
  || fail "planks aligned to the ramp do not stand along its normal"

# 5. On the terrain's slopes of 30 degrees at most and between heights 8 and
# 20 of its z, the terrain under each origin keeps to both.
run limited.pov --copies 20 --seed 6 --on Land --max-slope 30 --heights 8,20 --area 10,-100,0,90,-20,40
ask_povray limited.pov Land
awk "$COPY_FIELDS"'
  { n++
    if ($11 < 8 - 1e-6 || $11 > 20 + 1e-6) { print "copy " n " stands at height " $11; bad = 1 }
    if ($14 / len($12, $13, $14) < cos(30 * 3.14159265358979 / 180) - 1e-6) { print "copy " n " stands on a slope steeper than 30"; bad = 1 } }
  END { exit bad }' "$WORK/limited.pov.copies" || fail "a plank stands outside the heights or on too steep a slope along z"

# 6. Over every side of the ramp, spread evenly and in clusters: each copy
# stands on its surface, its own z along the normal there; spread evenly, on
# the top and the sides alike.
for spread in even clusters; do
  [ "$spread" = even ] && gather=() || gather=(--clusters 4,6)
  run "over-$spread.pov" --copies 30 --seed 3 --over Ramp --area -70,-70,-30,70,70,30 "${gather[@]}"
  ask_povray "over-$spread.pov" Ramp
  awk -v spread="$spread" "$COPY_FIELDS"'
    { n++
      if ($18 > 0.001) { print "copy " n " is " $18 " off the surface along its own z"; bad = 1 }
      if ($19 < 1 - 1e-6) { print "copy " n " is not along the normal: cos " $19; bad = 1 }
      if ($6 / len($4, $5, $6) < 0.9) sides++ }
    END { if (spread == "even" && sides < 3) { print "only " sides " copies on the ramp sides"; bad = 1 }
          if (n != 30) { print n " copies answered"; bad = 1 }
          exit bad }' "$WORK/over-$spread.pov.copies" \
    || fail "copies over every side of the ramp ($spread) do not stand on it along its normal"
done

# 7. On the floor, avoiding a post that stands up along z: no origin inside it.
printf '#declare Post = box { <20, 20, -1>, <30, 40, 100> }\n' >>"$FOLDER/upz.inc"
run avoiding.pov --copies 40 --seed 9 --on-floor --avoid Post --area 0,0,0,50,50,0
ask_povray avoiding.pov Ramp Post
awk '$20 != 0 { print "copy " NR " stands in the post"; bad = 1 }
     $1 >= 20 && $1 <= 30 && $2 >= 20 && $2 <= 40 { print "copy " NR " stands in the post by its translate"; bad = 1 }
     END { exit bad }' "$WORK/avoiding.pov.copies" || fail "a copy stands inside the post avoided"

# An area box beside the terrain is refused, naming its limits across x-y.
(cd "$FOLDER" && "$SCATTERWRIGHT" --create beside.pov --include upz.inc --object Plank --copies 2 --color Red \
   --up z --turn z --on Land --area 500,300,0,510,320,40) >"$WORK/beside.out" 2>"$WORK/beside.err" \
  && fail "a box beside the terrain found ground"
grep -q 'met its surface in the area box, at x from 500 to 510 and y from 300 to 320\.' "$WORK/beside.err" \
  || fail "the refusal does not name the box across x-y: $(cat "$WORK/beside.err")"

# Another axis is refused, naming --up, and so is a recipe's.
(cd "$FOLDER" && "$SCATTERWRIGHT" --create x.pov --include upz.inc --object Plank --copies 2 --color Red --up x) \
  >"$WORK/x.out" 2>"$WORK/x.err" && fail "--up x was taken"
grep -q -- '--up must be y or z: "x"' "$WORK/x.err" || fail "--up x is not refused by name: $(cat "$WORK/x.err")"
[ -e "$FOLDER/x.pov" ] && fail "the refused run left a scene"
printf 'version = 1\n[scene]\ncreate = "r.pov"\ninclude = "upz.inc"\nobject = "Plank"\ncopies = 2\n[placement]\nup = "sideways"\n' \
  >"$FOLDER/bad.toml"
(cd "$FOLDER" && "$SCATTERWRIGHT" --recipe bad.toml --color Red) >"$WORK/r.out" 2>"$WORK/r.err" \
  && fail "a recipe's up = \"sideways\" was taken"
grep -q 'bad.toml:8: placement.up must be "y" or "z"' "$WORK/r.err" \
  || fail "the recipe's up is not refused by its key and line: $(cat "$WORK/r.err")"

render "$scene" "$WORK/leaning.png"
echo "up_z_terrain: passed"
