#!/usr/bin/env bash
# Without Colors.mdb the catalogue error comes before any About window and the
# program ends with a failure status once it is answered.
. "$(dirname "$0")/lib.sh"
start_x
prepare_folder
rm "$FOLDER/Colors.mdb"
start_program

for _ in $(seq 150); do
  ids=$(xdotool search --onlyvisible --pid "$PROGRAM_PID" --name '' 2>/dev/null || true)
  [ -n "$ids" ] && break
  sleep 0.1
done
[ -n "$ids" ] || fail "no window appeared"
[ "$(wc -w <<<"$ids")" -eq 1 ] || fail "more than one window: $(visible_titles)"
box=$ids
title=$(xdotool getwindowname "$box")
[ -n "$title" ] || fail "the first window has no title: the About window came first"
screenshot "$box" catalogue-error
focus "$box"
key Return
status=$(wait_exit)
[ "$status" -ne 0 ] || fail "the program ended with status 0"
echo "missing_catalogue: passed"
