#!/usr/bin/env bash
# Scatter > Variety: sizes with a decimal, stretched heights, a lean, trees,
# bushes and rocks mixed by weight, and greens and tans for colours, with the
# placement's seed, upright turns, measured distance and floor; the scene
# records every option, each block names its object, and POV-Ray renders it.
. "$(dirname "$0")/lib.sh"
start_x
prepare_folder park.inc
start_program

main=$(create_mode_window "park.inc" "Tree" "40")

key alt+s i
variety=$(wait_window "Variety")
key ctrl+a; type_text "1"                  # Size decimals, which has the focus
key Tab; type_text "0.8"                   # Stretch height from
key Tab; type_text "1.4"                   # to
key alt+l; key ctrl+a; type_text "12"      # Lean up to
key alt+a; type_text "Bush"; key Tab; type_text "0.6"
key alt+a; type_text "Rock"; key Tab; type_text "0.4"
key alt+p; type_text "*Green*, *Tan, Khaki"
screenshot "$variety" variety-window
key Return
wait_gone "Variety"

focus "$main"
key alt+s p
placement=$(wait_window "Placement")
type_text "7"                              # Seed, which has the focus
key alt+x alt+z                            # turn about Y alone
key alt+m                                  # measure the tree, turned any way since the copies lean
key alt+f                                  # stand on the floor
# OK takes no key while POV-Ray measures; it is pressed until the window goes.
for _ in $(seq 60); do
  focus "$placement"
  key Return
  [ -z "$(window_titled "Placement")" ] && break
  sleep 0.5
done
wait_gone "Placement"

focus "$main"
replicate

scene="$FOLDER/SCATWRT.POV"
[ -f "$scene" ] || fail "no scene file written"
record=$(grep -A1 "^// The following was created by Scatterwright on " "$scene" | tail -1)
printf %s "$record" | grep -qE $'^// Placement: seed=7 turn=y apart=[0-9.]+ floor=on decimals=1 stretch=0.8,1.4 lean=12 mix=Tree:1,Bush:0.6,Rock:0.4 colors=\\*Green\\*,\\*Tan,Khaki\r$' \
  || fail "the placement line does not record the variety: $record"
for object in Tree Bush Rock; do
  grep -q "^object { $object"$'\r$' "$scene" || fail "no $object among the copies"
done
# Each block's comment names the object its object line copies.
awk '/^\/\/ [A-Za-z]+ #[0-9]+\r$/ { named = $2 }
     /^object \{ / { sub(/\r$/, "", $3); if ($3 != named) { print "block " NR " names " named " but copies " $3; bad = 1 } }
     END { exit bad }' "$scene" || fail "a block's comment names another object"
[ "$(grep -c '^object { ' "$scene")" -eq 40 ] || fail "not 40 blocks"
# The copies' pigments, after the basic scene text's own.
pigments=$(sed -n '/^\/\/ The following was created/,$p' "$scene" | grep '^  pigment { ')
[ "$(printf '%s\n' "$pigments" | wc -l)" -eq 40 ] || fail "not 40 pigments"
printf '%s\n' "$pigments" | grep -viqE $'^  pigment \\{ ([a-z]*green[a-z]*|[a-z]*tan|khaki) \\}\r$' \
  && fail "a colour outside the palette: $(printf '%s\n' "$pigments" | grep -viE 'green|tan|khaki' | head -1)"
grep -qE '^  scale < [0-9]+(\.[0-9])?, [0-9.]+, [0-9]+(\.[0-9])? >'$'\r$' "$scene" || fail "no scale with one decimal"
keep_render_of "$scene"

exit_cleanly "$main"
echo "variety_mixed_park: passed"
