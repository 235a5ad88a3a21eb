#!/usr/bin/env bash
# Scatter > Placement: a seed, turning about Y alone, the distance measured
# from the object, standing on the floor; the scene records the options,
# keeps its copies upright, apart and on the floor, and renders.
. "$(dirname "$0")/lib.sh"
start_x
prepare_folder ring.inc
start_program

main=$(create_mode_window "ring.inc" "Ring" "40")

key alt+s p
placement=$(wait_window "Placement")
screenshot "$placement" placement-window
type_text "42"                             # Seed, which has the focus
key alt+x alt+z                            # turn about Y alone
key alt+m                                  # measure the ring: D = 2 * sqrt(1.25^2 + 1.25^2), shown as 3.536; the keys wait in the queue
key alt+f                                  # stand on the floor
screenshot "$placement" placement-filled-in
key Return
wait_gone "Placement"

focus "$main"
replicate

scene="$FOLDER/SCATWRT.POV"
[ -f "$scene" ] || fail "no scene file written"
grep -A1 "^// The following was created by Scatterwright on " "$scene" | tail -1 \
  | grep -q $'^// Placement: seed=42 turn=y apart=3.536 floor=on\r$' \
  || fail "no placement line after the creation comment: $(grep -A1 '^// The following' "$scene")"
[ "$(grep -c $'^object { Ring\r$' "$scene")" -eq 40 ] || fail "not 40 blocks"
grep -q '^  rotate < [^0]' "$scene" && fail "a copy turns about X"
grep -q '^  rotate < 0, 0, ' "$scene" && fail "a copy turns about Z"
[ "$(grep -c '^  rotate < 0, [0-9]*, 0 >' "$scene")" -eq 40 ] || fail "not one Y rotation per copy"
# Each copy's lowest point, y - 0.25 * scale, lies on the floor y = 0, and
# every pair keeps D * (si + sj) / 2 for the D measured, which the recorded
# distance rounds up.
awk -F'[<>, ]+' '
  /^  scale/ { s = $3 }
  /^  translate/ { n++; x[n] = $3; y[n] = $4; z[n] = $5; sc[n] = s
                   if (y[n] - 0.25 * s > 0.001 || y[n] - 0.25 * s < -0.001) { print "copy " n " floats"; bad = 1 } }
  END { d = 3.5355339059327378
        for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) {
          dist = sqrt((x[i]-x[j])^2 + (y[i]-y[j])^2 + (z[i]-z[j])^2)
          if (dist < d * (sc[i] + sc[j]) / 2) { print "copies " i " and " j " too close"; bad = 1 } }
        exit bad }' "$scene" || fail "copies not on the floor or not kept apart"
keep_render_of "$scene"

exit_cleanly "$main"
echo "placement_upright_on_floor: passed"
