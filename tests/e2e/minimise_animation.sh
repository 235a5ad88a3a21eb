#!/usr/bin/env bash
# While minimised the main window draws into its icon; restored it repaints
# and takes input again.
. "$(dirname "$0")/lib.sh"
start_x
prepare_folder
start_program
main=$(past_about)
focus "$main"

icon() { xprop -id "$main" -notype _NET_WM_ICON 2>/dev/null | md5sum; }
xdotool windowminimize --sync "$main"
sleep 0.5
first=$(icon)
sleep 1.5
second=$(icon)
[ "$first" != "$second" ] || fail "the icon did not change while minimised"

xdotool windowactivate --sync "$main"
sleep 1
screenshot "$main" restored
focus "$main"
key alt+f x
wait_exit
[ "$PROGRAM_STATUS" -eq 0 ] || fail "Exit did not end the program after restoring"
expect_quiet_console
echo "minimise_animation: passed"
