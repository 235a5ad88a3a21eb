# Shared steps of the end-to-end tests: a real X server with a window manager,
# the real program in a fresh working folder, keyboard and mouse through
# xdotool, and a screenshot of every window met.
#
# Each test sources this file with SCATTERWRIGHT (the program), DATA_DIR (the
# shipped data files) and ARTEFACTS (where screenshots go) set.

set -euo pipefail

WORK=$(mktemp -d)
# The programs' settings (Qt's file dialog keeps some) stay with the test.
export XDG_CONFIG_HOME="$WORK/config"
PROGRAM_PID=""
XVFB_PID=""
WM_PID=""
TEST_NAME=$(basename "$0" .sh)
mkdir -p "$ARTEFACTS"

fail() {
  echo "FAIL: $*" >&2
  [ -n "$XVFB_PID" ] && import -window root "$ARTEFACTS/$TEST_NAME-failure.png" 2>/dev/null
  [ -n "$WM_PID" ] && ! kill -0 "$WM_PID" 2>/dev/null && echo "openbox had ended: $(cat "$WORK/openbox.log")" >&2
  [ -s "$WORK/program.err" ] && echo "the program printed: $(cat "$WORK/program.err")" >&2
  exit 1
}

cleanup() {
  [ -n "$PROGRAM_PID" ] && kill "$PROGRAM_PID" 2>/dev/null || true
  [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

# Each test takes a display of its own far above the ones desktops and other
# tests use; a number already taken makes Xvfb give up, and the next is tried.
start_x() {
  local display
  for display in $(shuf -i 200-899 -n 20); do
    # -noreset: a server that resets when its last client leaves refuses the next one for a moment.
    Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp -noreset >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    # The display is ours once its lock file names our server and it answers.
    for _ in $(seq 50); do
      kill -0 "$XVFB_PID" 2>/dev/null || break
      if [ "$( { tr -d ' ' <"/tmp/.X$display-lock"; } 2>/dev/null)" = "$XVFB_PID" ] \
         && DISPLAY=":$display" xdpyinfo >/dev/null 2>&1; then
        export DISPLAY=":$display"
        break 2
      fi
      sleep 0.1
    done
    kill "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""
  done
  [ -n "$XVFB_PID" ] || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
  openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
  WM_PID=$!
  wait_for_window_manager
}

# openbox announces itself before it takes windows, and can drop one mapped in
# that moment: a probe window is shown until openbox lists it as managed.
wait_for_window_manager() {
  local probe
  for _ in $(seq 10); do
    kill -0 "$WM_PID" 2>/dev/null || fail "openbox ended: $(cat "$WORK/openbox.log")"
    xmessage -name probe "probe" >/dev/null 2>&1 &
    probe=$!
    for _ in $(seq 20); do
      if xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q '0x'; then
        kill "$probe"
        wait "$probe" 2>/dev/null || true
        return 0
      fi
      sleep 0.1
    done
    kill "$probe"
    wait "$probe" 2>/dev/null || true
  done
  fail "openbox did not take windows"
}

# A fresh working folder holding the shipped data files, and the files of the
# tests' own folder named as arguments (such as ring.inc).
prepare_folder() {
  local name
  FOLDER="$WORK/folder"
  mkdir -p "$FOLDER"
  cp "$DATA_DIR/Basic.dat" "$DATA_DIR/scatwrt.dat" "$DATA_DIR/Colors.mdb" "$FOLDER/"
  for name in "$@"; do cp "$(dirname "$0")/$name" "$FOLDER/"; done
}

start_program() {
  export XDG_RUNTIME_DIR="$WORK/runtime"
  mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
  (cd "$FOLDER" && exec "$SCATTERWRIGHT") >"$WORK/program.out" 2>"$WORK/program.err" &
  PROGRAM_PID=$!
}

# The program's own visible top-level windows (the window manager's frames
# around them carry no class).
program_windows() {
  xdotool search --all --onlyvisible --pid "$PROGRAM_PID" --class scatterwright 2>/dev/null || true
}

# The program's visible window titled exactly $1, if there is one.
window_titled() {
  local id
  for id in $(program_windows); do
    [ "$(xdotool getwindowname "$id")" = "$1" ] && { echo "$id"; return 0; }
  done
  return 0
}

# Waits for a visible window of the program whose title is exactly $1 and
# prints its id.
wait_window() {
  local title=$1 id=""
  for _ in $(seq 300); do
    id=$(window_titled "$title")
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$PROGRAM_PID" 2>/dev/null || fail "the program ended while waiting for \"$title\": $(cat "$WORK/program.err")"
    sleep 0.1
  done
  fail "no window \"$title\" appeared; visible: $(visible_titles)"
}

window_size() { xdotool getwindowgeometry --shell "$1" | awk -F= '/^WIDTH/ {w=$2} /^HEIGHT/ {h=$2} END {print w "x" h}'; }

# The About window has no caption of its own; it is known by its size, its
# 384 x 287 client area with or without its thin border.
is_about_size() { [ "$1" = 384x287 ] || [ "$1" = 386x289 ]; }

wait_about() {
  local id
  for _ in $(seq 300); do
    for id in $(program_windows); do
      is_about_size "$(window_size "$id")" && { echo "$id"; return 0; }
    done
    kill -0 "$PROGRAM_PID" 2>/dev/null || fail "the program ended while waiting for the About window: $(cat "$WORK/program.err")"
    sleep 0.1
  done
  fail "no About window appeared; visible: $(visible_titles)"
}

# The main window, once the About window has gone.
wait_main() {
  local id
  for _ in $(seq 300); do
    for id in $(program_windows); do
      [ "$(xdotool getwindowname "$id")" = Scatterwright ] && [ "$(window_size "$id" | cut -dx -f1)" = 434 ] \
        && { echo "$id"; return 0; }
    done
    sleep 0.1
  done
  fail "no main window appeared; visible: $(visible_titles)"
}

# Puts the About window the program starts with away with Enter, and prints
# the id of the main window shown after it.
past_about() {
  wait_about >/dev/null
  key Return
  wait_main
}

visible_titles() {
  local id
  for id in $(program_windows); do
    printf '"%s" ' "$(xdotool getwindowname "$id")"
  done
}

# Waits until no visible window titled $1 is left.
wait_gone() {
  for _ in $(seq 300); do
    [ -z "$(window_titled "$1")" ] && return 0
    sleep 0.1
  done
  fail "window \"$1\" did not go away"
}

screenshot() {
  local id=$1 name=$2
  sleep 0.3  # let the window finish painting
  import -window "$id" "$ARTEFACTS/$TEST_NAME-$name.png"
}

focus() {
  xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"
}

key() { xdotool key --clearmodifiers --delay 60 "$@"; sleep 0.15; }
type_text() { printf %s "$1" | xdotool type --clearmodifiers --delay 20 --file -; sleep 0.15; }

# Pixels from twips, the unit the windows' layouts are written in.
twips() { echo $(( ($1 + 7) / 15 )); }

# The height of the main window's menu bar: the window less its client area of 5175 twips.
main_menu_height() { echo $(( $(window_size "$1" | cut -dx -f2) - $(twips 5175) )); }

# Clicks just inside the top left corner of a control of window $1, which the
# window's layout places at ($2, $3) twips in a client area $4 pixels below the
# window's top; twice with "double" as $5.
click_control() {
  local id=$1 left=$2 top=$3 below=$4 repeat=${5:-single}
  click_at "$id" $(( $(twips "$left") + 8 )) $(( below + $(twips "$top") + 8 )) "$repeat"
}

# Clicks at a point of a window's client area, in pixels; twice with "double".
click_at() {
  local id=$1 x=$2 y=$3 repeat=${4:-single}
  xdotool mousemove --window "$id" "$x" "$y"
  sleep 0.1
  if [ "$repeat" = double ]; then
    xdotool click --repeat 2 --delay 80 1
  else
    xdotool click 1
  fi
  sleep 0.3
}

# Waits up to 10 s for the program to end and keeps its exit status in
# PROGRAM_STATUS. Not for a $(...) subshell, which cannot learn the status of
# a program that ends while it waits.
wait_exit() {
  for _ in $(seq 100); do
    kill -0 "$PROGRAM_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$PROGRAM_PID" 2>/dev/null && fail "the program did not end"
  wait "$PROGRAM_PID" && PROGRAM_STATUS=0 || PROGRAM_STATUS=$?
  PROGRAM_PID=""
}

# Create mode from the main window's first control: the include file, the
# object name and the number of copies typed into their boxes; the focus stays
# in the number box.
start_create_mode() {
  local include=$1 object=$2 copies=$3
  key Right                                # optAppend -> optCreate: Create mode, focus in the file name box
  key Tab;  type_text "$include"           # IncludeFileName
  key Tab;  type_text "$object"            # ObjectName
  key Tab;  type_text "$copies"            # Replications
}

# Past the About window to the main window, put in Create mode as
# start_create_mode puts it; prints the main window's id.
create_mode_window() {
  local main
  main=$(past_about)
  focus "$main"
  start_create_mode "$@"
  echo "$main"
}

# Replicate from the focused main window, and the Status message it ends with
# answered; photographed first under the name $1 if one is given.
replicate() {
  local shot=${1:-} status
  key alt+r
  status=$(wait_window "Status")
  if [ -n "$shot" ]; then screenshot "$status" "$shot"; fi
  key Return
  wait_gone "Status"
}

# The scene $1 is written, and its placement line records the options $2 (a
# grep pattern for what follows "// Placement: "); a failure says what the
# line is to name, $3.
expect_placement_line() {
  local scene=$1 options=$2 naming=$3
  [ -f "$scene" ] || fail "no scene file $scene written"
  grep -q $'^// Placement: '"$options"$'\r$' "$scene" \
    || fail "no placement line${naming:+ $naming}: $(grep -a '^// Placement' "$scene")"
}

# Renders the scene $1 and keeps it, and its picture, among the artefacts.
keep_render_of() {
  render "$1" "$WORK/scene.png"
  cp "$WORK/scene.png" "$ARTEFACTS/$TEST_NAME-render.png"
  cp "$1" "$ARTEFACTS/$TEST_NAME-SCATWRT.POV"
}

# File > Exit in the main window $1: the program ends with status 0, having
# printed nothing.
exit_cleanly() {
  focus "$1"
  key alt+f x
  wait_exit
  [ "$PROGRAM_STATUS" -eq 0 ] || fail "Exit did not end the program cleanly"
  expect_quiet_console
}

# The program prints nothing on its console in normal use.
expect_quiet_console() {
  [ -s "$WORK/program.err" ] && fail "the program printed: $(cat "$WORK/program.err")"
  [ -s "$WORK/program.out" ] && fail "the program printed: $(cat "$WORK/program.out")"
  return 0
}

# Renders a scene with POV-Ray into a small picture; fails on a parse error or a warning.
render() {
  local scene=$1 out=$2
  local log="$WORK/povray.log"
  (cd "$(dirname "$scene")" && HOME="$WORK" povray +I"$(basename "$scene")" +O"$out" +W80 +H60 -D +FN) >"$log" 2>&1 \
    || fail "POV-Ray failed on $scene: $(tail -20 "$log")"
  grep -qE "Parse Error|Parse Warning" "$log" && fail "POV-Ray did not take the scene as it stands: $(grep -E -B2 -A3 'Parse (Error|Warning)' "$log")"
  [ -s "$out" ] || fail "POV-Ray wrote no picture"
}
