#!/usr/bin/env bash
# Append mode through the file chooser: the old text stays byte for byte and
# one more creation comment, the blocks and the footer follow.
. "$(dirname "$0")/lib.sh"
start_x
prepare_folder ring.inc
# A scene as Create mode writes it: Basic.dat, the include line, some rings.
{ cat "$FOLDER/Basic.dat"; printf '\r\n#include "ring.inc"\r\n \r\nobject { Ring pigment { Red } }\r\n'; } >"$FOLDER/SCATWRT.POV"
cp "$FOLDER/SCATWRT.POV" "$WORK/before.pov"
start_program
main=$(past_about)
focus "$main"

click_control "$main" 120 1080 "$(main_menu_height "$main")" double   # SelectedFile
chooser=$(wait_window "File Selection")
screenshot "$chooser" file-selection
click_control "$chooser" 240 1560 0 double                              # the first file in Files
key alt+o
wait_gone "File Selection"
focus "$main"

key Tab;       type_text "Ring"                          # ObjectName
key Tab;       type_text "3"                             # Replications
key Tab Tab Tab Tab Tab Tab Tab Tab                       # Texture, the six area limits, RandomObjectColors
key space                                                 # RandomObjectColors off: fixed colour
key Tab;       type_text "Green"                          # ObjectColor
key Tab Tab Tab Tab space                                 # RandomObjectRotation off
screenshot "$main" filled-in
replicate

scene="$FOLDER/SCATWRT.POV"
before_size=$(stat -c %s "$WORK/before.pov")
cmp -n "$before_size" "$scene" "$WORK/before.pov" || fail "the old text changed"
added=$(tail -c +$((before_size + 1)) "$scene")
[ "$(grep -c '^// The following was created by Scatterwright on ' <<<"$added")" -eq 1 ] || fail "not one new creation comment"
[ "$(grep -c $'^object { Ring\r$' <<<"$added")" -eq 3 ] || fail "not 3 new blocks"
[ "$(grep -c $'^  pigment { Green }\r$' <<<"$added")" -eq 3 ] || fail "the colour is not fixed"
grep -q 'rotate' <<<"$added" && fail "rotation was not switched off"
grep -q "//  End of Replication" <<<"$added" || fail "no footer"
render "$scene" "$WORK/scene.png"

exit_cleanly "$main"
echo "append_through_chooser: passed"
