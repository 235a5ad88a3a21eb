#!/usr/bin/env bash
# Scatter > Placement: a seed, turning about Y alone, the distance measured
# from the object, standing on the floor; the scene records the options,
# keeps its copies upright, apart and on the floor, and renders.
. "$(dirname "$0")/lib.sh"
start_x
prepare_folder
cp "$(dirname "$0")/ring.inc" "$FOLDER/"
start_program

about=$(wait_about)
key Return
main=$(wait_main)
focus "$main"

key Right                                  # optAppend -> optCreate: Create mode, focus in the file name box
key Tab;  type_text "ring.inc"             # IncludeFileName
key Tab;  type_text "Ring"                 # ObjectName
key Tab;  type_text "40"                   # Replications

key alt+s p
placement=$(wait_window "Placement")
screenshot "$placement" placement-window
type_text "42"                             # Seed, which has the focus
key alt+x alt+z                            # turn about Y alone
key alt+m                                  # measure the ring: D = 2 * sqrt(1.25^2 + 1.25^2); the keys wait in the queue
key alt+f                                  # stand on the floor
screenshot "$placement" placement-filled-in
key Return
wait_gone "Placement"

focus "$main"
key alt+r
status=$(wait_window "Status")
key Return
wait_gone "Status"

scene="$FOLDER/SCATWRT.POV"
[ -f "$scene" ] || fail "no scene file written"
grep -A1 "^// The following was created by Scatterwright on " "$scene" | tail -1 \
  | grep -q $'^// Placement: seed=42 turn=y apart=3.5355339059327378 floor=on\r$' \
  || fail "no placement line after the creation comment: $(grep -A1 '^// The following' "$scene")"
[ "$(grep -c $'^object { Ring\r$' "$scene")" -eq 40 ] || fail "not 40 blocks"
grep -q '^  rotate < [^0]' "$scene" && fail "a copy turns about X"
grep -q '^  rotate < 0, 0, ' "$scene" && fail "a copy turns about Z"
[ "$(grep -c '^  rotate < 0, [0-9]*, 0 >' "$scene")" -eq 40 ] || fail "not one Y rotation per copy"
# Each copy's lowest point, y - 0.25 * scale, lies on the floor y = 0, and
# every pair keeps D * (si + sj) / 2.
awk -F'[<>, ]+' '
  /^  scale/ { s = $3 }
  /^  translate/ { n++; x[n] = $3; y[n] = $4; z[n] = $5; sc[n] = s
                   if (y[n] - 0.25 * s > 0.001 || y[n] - 0.25 * s < -0.001) { print "copy " n " floats"; bad = 1 } }
  END { d = 3.5355339059327378
        for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) {
          dist = sqrt((x[i]-x[j])^2 + (y[i]-y[j])^2 + (z[i]-z[j])^2)
          if (dist < d * (sc[i] + sc[j]) / 2) { print "copies " i " and " j " too close"; bad = 1 } }
        exit bad }' "$scene" || fail "copies not on the floor or not kept apart"
render "$scene" "$WORK/scene.png"
cp "$WORK/scene.png" "$ARTEFACTS/$TEST_NAME-render.png"
cp "$scene" "$ARTEFACTS/$TEST_NAME-SCATWRT.POV"

focus "$main"
key alt+f x
wait_exit
[ "$PROGRAM_STATUS" -eq 0 ] || fail "Exit did not end the program cleanly"
expect_quiet_console
echo "placement_upright_on_floor: passed"
