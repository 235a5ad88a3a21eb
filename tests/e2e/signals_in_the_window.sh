#!/usr/bin/env bash
# SIGTERM, SIGINT or SIGHUP from the session ends the window program as File >
# Exit does, whatever it is doing: the About window showing at start-up, a
# message box, a dialog or a file dialog open, an object being measured before
# a run or by Placement > Measure, a run asking POV-Ray where its copies
# stand, a preview rendering. It ends within 3 seconds, leaves no POV-Ray and
# no temporary folder behind, and the scene file is as it was or whole; it
# then dies by the signal, as a desktop session or a shell expects of it.
#
# File > Exit (EXIT in place of a signal) does the same wherever the main
# window takes it, with status 0: while a run's object is measured, though
# not while a dialog is up (a recipe's object is measured in Placement).
#
# One row is one start of the program: a moment and a signal, or the signal
# with an "s" (TERMs) for one every 10 ms until the program ends. ROWS (such
# as "about:TERM measuring:INT") runs the rows named, for repeats; the
# summary names each row that failed.
. "$(dirname "$0")/lib.sh"

ALL_ROWS="about:TERM about:INT about:HUP message:TERM overwrite:HUP placement:TERM variety:INT density:TERM
  recipe:HUP chooser:TERM help-about:TERM save-picture:HUP measuring:TERM measuring:HUP measuring:EXIT
  placement-measure:TERM placement-measure:INT recipe-measuring:INT recipe-measuring:HUP standing:TERM
  standing:INT preview:INT preview:INTs measuring:TERMs"
COPIES=10
SCENE_NAME=SCATWRT.POV

# POV-Ray counts for half a minute on one core while it reads this object,
# unless it is stopped: long enough for any signal to come while it measures
# or renders.
write_slow_include() {
  printf '%s\r\n' '#declare Count = 0; #while (Count < 30000000) #declare Count = Count + 1; #end' \
    '#declare Slow = sphere { 0, 1 }' >"$FOLDER/slow.inc"
  printf '%s\n' 'format = 1' '[scene]' 'mode = "create"' 'include = "slow.inc"' 'object = "Slow"' \
    "copies = $COPIES" '[placement]' 'keep_apart = "auto"' >"$FOLDER/slow.toml"
}

# The POV-Ray processes among the program's descendants.
povray_descendants() {
  local pid child
  local -a queue=("$PROGRAM_PID")
  while [ ${#queue[@]} -gt 0 ]; do
    pid=${queue[0]}
    queue=("${queue[@]:1}")
    for child in $(pgrep -P "$pid" 2>/dev/null || true); do
      [ "$(cat "/proc/$child/comm" 2>/dev/null)" = povray ] && echo "$child"
      queue+=("$child")
    done
  done
}

# Whether a POV-Ray works in one of the program's temporary folders. The
# folders are listed in full before they are searched: an early match must
# not cut a pipe under pipefail.
povray_in_tmpdir() {
  local pid folders=""
  for pid in $(pgrep -x povray || true); do folders+="$(readlink "/proc/$pid/cwd" 2>/dev/null)"$'\n'; done
  [[ "$folders" == *"$TMPDIR/"* ]]
}

wait_for_povray() {
  for _ in $(seq 150); do povray_in_tmpdir && return 0; sleep 0.1; done
  fail "no POV-Ray started in the program's temporary folder: $(pgrep -a povray || true)"
}

scene_state() { if [ -e "$FOLDER/$SCENE_NAME" ]; then md5sum <"$FOLDER/$SCENE_NAME"; else echo absent; fi; }

# A scene the run finished: every copy and the footer once.
scene_is_whole() {
  local scene="$FOLDER/$SCENE_NAME"
  [ "$(grep -c '^object { ' "$scene")" -eq "$COPIES" ] && [ "$(grep -c '^//  End of Replication' "$scene")" -eq 1 ]
}

# Brings the program to the moment named and leaves it there.
reach() {
  local main preview
  case $1 in
  about)
    wait_about >/dev/null
    return ;;
  overwrite)
    printf '// the scene of the day before\r\n' >"$FOLDER/$SCENE_NAME" ;;
  esac
  main=$(past_about)
  focus "$main"
  case $1 in
  message)   # Replicate refuses an empty object name
    start_create_mode ring.inc "" "$COPIES"
    key alt+r
    wait_window Replicate >/dev/null ;;
  overwrite) # leaving the file name box of Create mode asks before deleting
    key Right
    key Tab
    wait_window "Warning!" >/dev/null ;;
  placement)
    key alt+s p
    wait_window Placement >/dev/null ;;
  variety)
    key alt+s i
    wait_window Variety >/dev/null ;;
  density)   # a file dialog over a dialog
    key alt+s p
    wait_window Placement >/dev/null
    key alt+b
    wait_window "Density map" >/dev/null ;;
  recipe)
    key alt+s o
    wait_window "Open Recipe" >/dev/null ;;
  chooser)   # the program's own file chooser
    key Right
    key alt+f i
    wait_window "File Selection" >/dev/null ;;
  help-about)
    key alt+h a
    wait_about >/dev/null ;;
  save-picture) # the preview window's file dialog, once the picture is there
    start_create_mode ring.inc Ring "$COPIES"
    key alt+s v
    preview=$(wait_window Preview)
    for _ in $(seq 120); do
      focus "$preview"
      key alt+s
      [ -n "$(window_titled "Save Picture")" ] && break
      sleep 0.5
    done
    wait_window "Save Picture" >/dev/null ;;
  measuring) # copies on the floor: Replicate measures the object before it writes
    start_create_mode slow.inc Slow "$COPIES"
    key alt+s p
    wait_window Placement >/dev/null
    key alt+x alt+z alt+f                # turn about Y alone, stand on the floor
    key Return
    wait_gone Placement
    focus "$main"
    key alt+r
    wait_for_povray ;;
  placement-measure) # Placement > Measure: the dialog waits for POV-Ray's size of the object
    start_create_mode slow.inc Slow "$COPIES"
    key alt+s p
    wait_window Placement >/dev/null
    key alt+m
    wait_for_povray ;;
  recipe-measuring) # a recipe that keeps copies apart by the measured object, in the Placement window
    key alt+s o
    wait_window "Open Recipe" >/dev/null
    type_text "$FOLDER/slow.toml"
    key Return
    wait_for_povray ;;
  standing)  # copies on an object: the run itself asks POV-Ray where they stand
    start_create_mode slow.inc Slow "$COPIES"
    key alt+s p
    wait_window Placement >/dev/null
    key alt+x alt+z alt+o                # turn about Y alone, stand on an object
    type_text Slow
    key Return
    wait_gone Placement
    focus "$main"
    key alt+r
    wait_for_povray ;;
  preview)
    start_create_mode slow.inc Slow "$COPIES"
    key alt+s v
    wait_for_povray ;;
  *) fail "no moment \"$1\"" ;;
  esac
}

ending() { if [ "$1" = EXIT ]; then echo "File > Exit"; else echo "SIG$1"; fi; }

# Ends the program by the signal, or by File > Exit in the main window for EXIT.
end_by() {
  if [ "$1" = EXIT ]; then
    focus "$(window_titled Scatterwright)"
    key alt+f x
  else
    kill -s "$1" "$PROGRAM_PID"
  fi
}

# One start of the program, signalled at the moment; in a subshell of its own,
# so that a failing row ends only itself.
run_row() {
  local moment=$1 signal=$2 before povrays deadline ended="" expected
  trap '[ -n "$PROGRAM_PID" ] && kill -KILL "$PROGRAM_PID" 2>/dev/null; true' EXIT
  TEST_NAME="signals_in_the_window-$moment-$signal"
  rm -rf "$WORK/folder" "$TMPDIR"
  mkdir -p "$TMPDIR"
  prepare_folder ring.inc
  write_slow_include
  : >"$WORK/program.out"
  : >"$WORK/program.err"
  start_program
  reach "$moment"
  before=$(scene_state)
  povrays=$(povray_descendants)
  # The 3 seconds count from the signal sent or the menu's keys pressed.
  # "TERMs": the signal again every 10 ms until the program has ended, as
  # from a user who presses Ctrl+C until something happens.
  deadline=$(( $(date +%s%N) + 3000000000 ))
  end_by "${signal%s}"
  while [ "$(date +%s%N)" -lt "$deadline" ]; do
    kill -0 "$PROGRAM_PID" 2>/dev/null || { ended=yes; break; }
    [ "$signal" != "${signal%s}" ] && { kill -s "${signal%s}" "$PROGRAM_PID" 2>/dev/null || true; }
    sleep 0.01
  done
  [ -n "$ended" ] || fail "the program still runs 3 s after $(ending "$signal"); visible: $(visible_titles)"
  wait "$PROGRAM_PID" && PROGRAM_STATUS=0 || PROGRAM_STATUS=$?
  PROGRAM_PID=""
  # bash tells a death by a signal as 128 plus its number.
  if [ "$signal" = EXIT ]; then expected=0; else expected=$((128 + $(kill -l "${signal%s}"))); fi
  [ "$PROGRAM_STATUS" -eq "$expected" ] \
    || fail "the program ended with status $PROGRAM_STATUS, not $expected as after $(ending "${signal%s}")"
  for pid in $povrays; do
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = povray ] && fail "its POV-Ray $pid outlived the program"
  done
  povray_in_tmpdir && fail "a POV-Ray still works in the program's temporary folder"
  [ -z "$(ls -A "$TMPDIR")" ] || fail "a temporary folder was left behind: $(ls -A "$TMPDIR")"
  [ "$(scene_state)" = "$before" ] || scene_is_whole || fail "the scene file holds part of a run"
  expect_quiet_console
}

start_x
export TMPDIR="$WORK/tmp"
failed=()
for row in ${ROWS:-$ALL_ROWS}; do
  if (run_row "${row%%:*}" "${row##*:}"); then
    echo "row $row: passed"
  else
    failed+=("$row")
  fi
done
[ ${#failed[@]} -eq 0 ] || fail "rows that failed: ${failed[*]}"
echo "signals_in_the_window: passed"
