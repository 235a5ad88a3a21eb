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
# Waits for the icon to differ from $1 and prints it; the program draws only
# once it has learnt of the minimising, which a busy machine can delay.
icon_other_than() {
  local now
  for _ in $(seq 100); do
    now=$(icon)
    [ "$now" != "$1" ] && { echo "$now"; return 0; }
    sleep 0.1
  done
  return 1
}
shown=$(icon)
xdotool windowminimize --sync "$main"
first=$(icon_other_than "$shown") || fail "the icon did not change when minimised"
icon_other_than "$first" >/dev/null || fail "the icon did not change while minimised"

xdotool windowactivate --sync "$main"
sleep 1
screenshot "$main" restored
focus "$main"
key alt+f x
wait_exit
[ "$PROGRAM_STATUS" -eq 0 ] || fail "Exit did not end the program after restoring"
expect_quiet_console
echo "minimise_animation: passed"
