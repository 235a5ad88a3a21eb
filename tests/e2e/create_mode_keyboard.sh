#!/usr/bin/env bash
# Create mode, keyboard only: the scene file starts with Basic.dat, names the
# include file, holds the blocks asked for within their limits, and renders.
. "$(dirname "$0")/lib.sh"
start_x
prepare_folder ring.inc
start_program

about=$(wait_about)
screenshot "$about" about
key Return
main=$(wait_main)
focus "$main"
screenshot "$main" main-window
# Docks match the window to its menu entry by WM_CLASS's class, which the entry names.
entry="$(dirname "$0")/../../app/desktop/io.github.scatterwright.Scatterwright.desktop"
wm_class=$(xprop -id "$main" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p')
startup_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ -n "$wm_class" ] && [ "$wm_class" = "$startup_class" ] \
  || fail "the window's WM_CLASS class \"$wm_class\" is not the menu entry's StartupWMClass \"$startup_class\""
# The program's own set-up ignores SIGXFSZ, so that a file size limit becomes a reported write error.
ignored=$(awk '/^SigIgn:/ { print $2 }' "/proc/$PROGRAM_PID/status")
(( (16#$ignored >> ($(kill -l XFSZ) - 1)) & 1 )) || fail "the program does not ignore SIGXFSZ (SigIgn $ignored)"

start_create_mode "ring.inc" "Ring" "12"
key Tab                                    # Texture
key Tab;  type_text "-5"                   # AreaX1
key Tab;  type_text "0"                    # AreaY1
key Tab;  type_text "-4"                   # AreaZ1
key Tab;  type_text "5"                    # AreaX2
key Tab;  type_text "3"                    # AreaY2
key Tab;  type_text "6"                    # AreaZ2
key Tab Tab                                # RandomObjectColors, RandomObjectSizes
key Tab;  type_text "1"                    # MinObjectSize
key Tab;  type_text "2"                    # MaxObjectSize
screenshot "$main" filled-in
replicate finished

scene="$FOLDER/SCATWRT.POV"
[ -f "$scene" ] || fail "no scene file written"
basic_size=$(stat -c %s "$FOLDER/Basic.dat")
cmp -n "$basic_size" "$scene" "$FOLDER/Basic.dat" || fail "the scene does not start with Basic.dat"
grep -q $'^#include "ring.inc"\r$' "$scene" || fail "no include line"
grep -q "^// The following was created by Scatterwright on $(date +%m-%d-%Y) @ " "$scene" || fail "no creation comment with today's date"
[ "$(grep -c $'^object { Ring\r$' "$scene")" -eq 12 ] || fail "not 12 blocks"
awk -F'[<>, ]+' '/^  translate/ { ++translates; if ($3 < -5 || $3 > 5 || $4 < 0 || $4 > 3 || $5 < -4 || $5 > 6) bad = 1 }
                /^  scale/ { ++scales; if ($3 < 1 || $3 > 2) bad = 1 }
                END { exit bad || translates != 12 || scales != 12 }' "$scene" \
  || fail "not 12 blocks each with a translate and a scale within their limits"
tail -c 30 "$scene" | grep -q "//  End of Replication" || fail "no footer"
keep_render_of "$scene"

exit_cleanly "$main"
echo "create_mode_keyboard: passed"
