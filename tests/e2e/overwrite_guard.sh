#!/usr/bin/env bash
# Create mode with an existing scene file: the warning keeps the file on
# Enter; OK and Yes delete it and say so.
. "$(dirname "$0")/lib.sh"
start_x
prepare_folder
printf 'sphere { 0, 1 }\r\n' >"$FOLDER/SCATWRT.POV"
start_program
main=$(past_about)
focus "$main"

key Right                                   # Create mode puts SCATWRT.POV in the box
key Tab                                     # leaving the box checks the file
warning=$(wait_window "Warning!")
screenshot "$warning" warning
key Return                                  # the default button is Cancel
wait_gone "Warning!"
[ -f "$FOLDER/SCATWRT.POV" ] || fail "Enter at the warning deleted the file"

key Tab                                     # the focus is back in the box: leave it again
warning=$(wait_window "Warning!")
key shift+Tab space                         # OK
confirm=$(wait_window "File Will Be DELETED!")
screenshot "$confirm" confirm
key shift+Tab space                         # Yes
status=$(wait_window "Status")
screenshot "$status" deleted
key Return
[ -f "$FOLDER/SCATWRT.POV" ] && fail "OK and Yes did not delete the file"

exit_cleanly "$main"
echo "overwrite_guard: passed"
