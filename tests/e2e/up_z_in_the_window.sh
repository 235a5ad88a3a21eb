#!/usr/bin/env bash
# Scatter > Placement's Up axis in the real window: planks of a z-up scene
# (POV-Ray's balcony terrain beside them), turned about Z alone and stood on
# the floor z = 0 of the area box. The scene records up=z, each copy turns
# about z and stands with its base on the floor, inside the box's x and y,
# and POV-Ray renders it.
. "$(dirname "$0")/lib.sh"
start_x
prepare_folder upz.inc
cp /usr/share/doc/povray/examples/advanced/balcony/terrain.inc "$FOLDER/" \
  || fail "POV-Ray's balcony example is missing: install povray-examples"
start_program

main=$(create_mode_window "upz.inc" "Plank" "12")

key alt+s p
placement=$(wait_window "Placement")
type_text "42"                             # Seed, which has the focus
key alt+x alt+y                            # turn about Z alone
key alt+i z                                # Up axis: Z
key alt+f                                  # stand on the floor
screenshot "$placement" placement-up-z
key Return
wait_gone "Placement"

focus "$main"
replicate

scene="$FOLDER/SCATWRT.POV"
expect_placement_line "$scene" 'seed=42 turn=z floor=on up=z' "with up=z"
[ "$(grep -c $'^object { Plank\r$' "$scene")" -eq 12 ] || fail "not 12 blocks"
[ "$(grep -c '^  rotate < 0, 0, [0-9]* >' "$scene")" -eq 12 ] || fail "not one turn about z per copy"
grep -q '^  rotate < [^0]' "$scene" && fail "a copy turns about x"
grep -q '^  rotate < 0, [^0]' "$scene" && fail "a copy turns about y"
# The plank's base is its lowest side at z = 0, whatever its size: each
# translate is x and y in the box (0..100, 0..25) and z 0 on the floor.
awk -F'[<>, ]+' '/^  translate/ { n++
    if ($3 < 0 || $3 > 100 || $4 < 0 || $4 > 25 || $5 != 0) { print "copy " n " at " $3 ", " $4 ", " $5; bad = 1 } }
  END { exit bad || n != 12 }' "$scene" || fail "a plank is not on the floor z = 0 inside the box"
keep_render_of "$scene"

exit_cleanly "$main"
echo "up_z_in_the_window: passed"
