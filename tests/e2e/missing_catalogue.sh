#!/usr/bin/env bash
# Without Colors.mdb the catalogue error comes before any About window and the
# program ends with a failure status once it is answered.
. "$(dirname "$0")/lib.sh"
start_x
prepare_folder
rm "$FOLDER/Colors.mdb"
start_program

for _ in $(seq 150); do
  ids=$(program_windows)
  [ -n "$ids" ] && break
  sleep 0.1
done
[ -n "$ids" ] || fail "no window appeared"
[ "$(wc -w <<<"$ids")" -eq 1 ] || fail "more than one window: $(visible_titles)"
box=$ids
is_about_size "$(window_size "$box")" && fail "the About window came before the catalogue error"
screenshot "$box" catalogue-error
focus "$box"
key Return
wait_exit
[ "$PROGRAM_STATUS" -ne 0 ] || fail "the program ended with status 0"
echo "missing_catalogue: passed"
