# Shared steps of the end-to-end tests: a real X server with a window manager,
# the real program in a fresh working folder, keyboard and mouse through
# xdotool, and a screenshot of every window met.
#
# Each test sources this file with SCATTERWRIGHT (the program), DATA_DIR (the
# shipped data files), ARTEFACTS (where screenshots go) and E2E_DISPLAY set.

set -euo pipefail

WORK=$(mktemp -d)
PROGRAM_PID=""
XVFB_PID=""
WM_PID=""
TEST_NAME=$(basename "$0" .sh)
mkdir -p "$ARTEFACTS"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cleanup() {
  [ -n "$PROGRAM_PID" ] && kill "$PROGRAM_PID" 2>/dev/null || true
  [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

start_x() {
  export DISPLAY=$E2E_DISPLAY
  Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 100); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
  done
  xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start on $DISPLAY: $(cat "$WORK/xvfb.log")"
  openbox >"$WORK/openbox.log" 2>&1 &
  WM_PID=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && return 0
    sleep 0.1
  done
  fail "openbox did not start"
}

# A fresh working folder holding the shipped data files.
prepare_folder() {
  FOLDER="$WORK/folder"
  mkdir -p "$FOLDER"
  cp "$DATA_DIR/Basic.dat" "$DATA_DIR/scatwrt.dat" "$DATA_DIR/Colors.mdb" "$FOLDER/"
}

start_program() {
  export XDG_RUNTIME_DIR="$WORK/runtime"
  mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
  (cd "$FOLDER" && exec "$SCATTERWRIGHT") >"$WORK/program.out" 2>"$WORK/program.err" &
  PROGRAM_PID=$!
}

# Waits for a visible window of the program whose title is exactly $1 and
# prints its id.
wait_window() {
  local title=$1 id=""
  for _ in $(seq 150); do
    id=$(xdotool search --onlyvisible --pid "$PROGRAM_PID" --name "^${title}\$" 2>/dev/null | tail -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$PROGRAM_PID" 2>/dev/null || fail "the program ended while waiting for \"$title\": $(cat "$WORK/program.err")"
    sleep 0.1
  done
  fail "no window \"$title\" appeared; visible: $(visible_titles)"
}

visible_titles() {
  local id
  for id in $(xdotool search --onlyvisible --pid "$PROGRAM_PID" --name '' 2>/dev/null); do
    printf '"%s" ' "$(xdotool getwindowname "$id")"
  done
}

# Waits until no visible window titled $1 is left.
wait_gone() {
  for _ in $(seq 150); do
    xdotool search --onlyvisible --pid "$PROGRAM_PID" --name "^$1\$" >/dev/null 2>&1 || return 0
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
type_text() { xdotool type --clearmodifiers --delay 20 "$1"; sleep 0.15; }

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

wait_exit() {
  local status
  for _ in $(seq 100); do
    if ! kill -0 "$PROGRAM_PID" 2>/dev/null; then
      wait "$PROGRAM_PID" && status=0 || status=$?
      PROGRAM_PID=""
      echo "$status"
      return 0
    fi
    sleep 0.1
  done
  fail "the program did not end"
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
  grep -qi "parse error" "$log" && fail "POV-Ray parse error: $(grep -i -A3 'parse error' "$log")"
  grep -qi "warning" "$log" && fail "POV-Ray warning: $(grep -i -A2 warning "$log")"
  [ -s "$out" ] || fail "POV-Ray wrote no picture"
}
