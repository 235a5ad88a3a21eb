#!/usr/bin/env bash
# Scatter > Preview renders the scene the next run writes, without touching
# the working folder; the saved picture matches a render of the scene that
# Replicate then writes; ending the program during a render leaves no
# POV-Ray and no preview folder behind.
. "$(dirname "$0")/lib.sh"

# The preview window stays above the main window; keys go to the main window
# only once the window manager has made it the active one.
activate_main() {
  for _ in $(seq 50); do
    focus "$main"
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$main" ] && return 0
    sleep 0.1
  done
  fail "the main window could not be made active"
}
start_x
prepare_folder ring.inc
# The preview's folders go where the test can see them.
export TMPDIR="$WORK/tmp"
mkdir -p "$TMPDIR"
start_program

main=$(past_about)
activate_main

start_create_mode "ring.inc" "Ring" "40"
folder_state() { (cd "$FOLDER" && ls -la --time-style=full-iso . && md5sum ./*); }
before=$(folder_state)

key alt+s v                                # Scatter > Preview
preview=$(wait_window "Preview")
# Save Picture is enabled once the picture is there: its access key opens the
# file chooser only then.
dialog=""
for _ in $(seq 120); do
  focus "$preview"
  key alt+s
  dialog=$(window_titled "Save Picture")
  [ -n "$dialog" ] && break
  sleep 0.5
done
[ -n "$dialog" ] || fail "the preview showed no picture"
[ "$(folder_state)" = "$before" ] || fail "the preview changed the working folder"
focus "$dialog"
key ctrl+a
type_text "$WORK/previewed.png"
key Return
wait_gone "Save Picture"
for _ in $(seq 50); do [ -s "$WORK/previewed.png" ] && break; sleep 0.1; done
[ -s "$WORK/previewed.png" ] || fail "Save Picture wrote no file"
[ "$(identify -format %wx%h "$WORK/previewed.png")" = 480x360 ] || fail "the saved picture is not 480x360"
screenshot "$preview" preview-window
[ -z "$(ls -A "$TMPDIR")" ] || fail "a preview folder was left behind: $(ls -A "$TMPDIR")"

activate_main
replicate

scene="$FOLDER/SCATWRT.POV"
[ -f "$scene" ] || fail "no scene file written"
grep -qE $'^// Placement: seed=[0-9]+\r$' "$scene" || fail "the run did not record the preview's seed"
(cd "$FOLDER" && HOME="$WORK" povray +ISCATWRT.POV +O"$WORK/written.png" +FN +W480 +H360 -D -P -A) \
  >"$WORK/povray.log" 2>&1 || fail "POV-Ray failed on the written scene: $(tail -20 "$WORK/povray.log")"
rmse=$(compare -metric RMSE "$WORK/previewed.png" "$WORK/written.png" null: 2>&1 | sed -E 's/.*\((.*)\).*/\1/')
awk -v e="$rmse" 'BEGIN { exit !(e < 0.01) }' || fail "the written scene does not look like its preview (RMSE $rmse)"
cp "$WORK/previewed.png" "$ARTEFACTS/$TEST_NAME-previewed.png"
cp "$WORK/written.png" "$ARTEFACTS/$TEST_NAME-written.png"

# A render that takes its time, ended with the program: by Exit, then by the
# session's SIGTERM. POV-Ray counts for half a minute on one core while it
# reads the scene, unless it is stopped.
printf '%s\r\n' '#declare Count = 0; #while (Count < 30000000) #declare Count = Count + 1; #end' >>"$FOLDER/Basic.dat"
# Whether a POV-Ray works in one of the program's preview folders (other tests
# may run POV-Ray beside it). The folders are listed in full before they are
# searched: an early match must not cut a pipe under pipefail.
povray_running() {
  local pid folders=""
  for pid in $(pgrep -x povray); do folders+="$(readlink "/proc/$pid/cwd" 2>/dev/null)"$'\n'; done
  [[ "$folders" == *"$TMPDIR/"* ]]
}
end_during_render() {
  local how=$1
  activate_main
  key alt+s v
  for _ in $(seq 100); do povray_running && break; sleep 0.1; done
  povray_running || fail "the slow preview started no POV-Ray: $(pgrep -a povray)"
  if [ "$how" = exit ]; then
    activate_main
    key alt+f x
  else
    kill -TERM "$PROGRAM_PID"
  fi
  wait_exit
  # After SIGTERM it dies by the signal once its windows are put away, which bash tells as 128 + 15.
  local expected=0
  [ "$how" = exit ] || expected=143
  [ "$PROGRAM_STATUS" -eq "$expected" ] \
    || fail "the program did not end cleanly on $how during a render (status $PROGRAM_STATUS, not $expected)"
  povray_running && fail "POV-Ray outlived the program ($how)"
  [ -z "$(ls -A "$TMPDIR")" ] || fail "the program left its preview folder behind ($how): $(ls -A "$TMPDIR")"
  expect_quiet_console
}
end_during_render exit

rm "$FOLDER/SCATWRT.POV"  # so that Create mode does not offer to delete it
start_program
main=$(past_about)
activate_main
start_create_mode "ring.inc" "Ring" "40"
end_during_render SIGTERM
echo "preview_then_replicate: passed"
