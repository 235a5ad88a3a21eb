#!/usr/bin/env bash
# What the desktop entry's launcher does when it cannot prepare the working
# folder: a message window saying what went wrong and where, the same text on
# its console, exit status 1, and nothing made outside the home folder.
# Run as root, each case runs as the user nobody, whose home folder in the
# password database (/nonexistent) shows where an unset or empty HOME leads.
# XDG_RUNTIME_DIR is unset, as on a console after su: the one line on the
# console is the launcher's, with no warning from Qt about it.
. "$(dirname "$0")/lib.sh"
start_x

# The installed layout: the launcher and the program in bin, its window and command line programs in
# libexec, the data files in share.
chmod 755 "$WORK"
PREFIX=$WORK/prefix
mkdir -p "$PREFIX/bin" "$PREFIX/share/scatterwright"
cp "$LAUNCHER" "$PREFIX/bin/scatterwright-start"
# Copies, not links: the build folder may be one that nobody cannot enter, as a checkout under /root is.
cp "$SCATTERWRIGHT" "$PREFIX/bin/scatterwright"
mkdir -p "$PREFIX/libexec"
cp -R "$(dirname "$SCATTERWRIGHT")/../libexec/scatterwright" "$PREFIX/libexec/"
cp "$DATA_DIR/Basic.dat" "$DATA_DIR/scatwrt.dat" "$DATA_DIR/Colors.mdb" "$PREFIX/share/scatterwright/"

mkdir -m 555 "$WORK/read-only-home"
mkdir "$WORK/home-with-file"
echo "not a folder" >"$WORK/home-with-file/Scatterwright"

as_user=()
if [ "$(id -u)" = 0 ]; then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
  passwd_home=$(getent passwd 65534 | cut -d: -f6)
fi

# case | how HOME is set | what the message says
cases=(
  "unset HOME|unset|cannot make its working folder ${passwd_home:-}/Scatterwright: "
  "empty HOME|empty|cannot make its working folder ${passwd_home:-}/Scatterwright: "
  "read-only HOME|$WORK/read-only-home|cannot make its working folder $WORK/read-only-home/Scatterwright: Permission denied."
  "a plain file in the way|$WORK/home-with-file|the folder $WORK/home-with-file/Scatterwright, but a file of that name is in the way"
)

root_had_folder=$([ -e /Scatterwright ] && echo yes || echo no)
for entry in "${cases[@]}"; do
  IFS='|' read -r name home expected <<<"$entry"
  if [ "$home" = unset ] || [ "$home" = empty ]; then
    # Not root, the user's own home folder is the password database's, and a test must not touch it.
    [ -n "${passwd_home:-}" ] || { echo "launcher_failures: $name skipped, not root"; continue; }
    # The passwd home must be one nobody cannot make, for the failure to show where it led.
    [ ! -e "$passwd_home" ] || fail "$passwd_home exists, so the case \"$name\" cannot fail"
  fi
  environment=(env -u XDG_RUNTIME_DIR)
  case $home in
    unset) environment+=(-u HOME) ;;
    empty) environment+=(HOME=) ;;
    *) environment+=(HOME="$home") ;;
  esac
  : >"$WORK/program.err"
  "${as_user[@]}" "${environment[@]}" "$PREFIX/bin/scatterwright-start" >"$WORK/program.out" 2>"$WORK/program.err" &
  PROGRAM_PID=$!
  box=$(wait_window Scatterwright)
  screenshot "$box" "${name// /-}"
  grep -qF "$expected" "$WORK/program.err" || fail "$name: the console says \"$(cat "$WORK/program.err")\", not \"$expected\""
  [ "$(wc -l <"$WORK/program.err")" -eq 1 ] || fail "$name: more than the one message on the console: $(cat "$WORK/program.err")"
  focus "$box"
  key Return
  wait_exit
  [ "$PROGRAM_STATUS" -eq 1 ] || fail "$name: the launcher ended with status $PROGRAM_STATUS"
  [ "$root_had_folder" = yes ] || [ ! -e /Scatterwright ] || fail "$name: /Scatterwright was made at the root"
done
[ -z "$(ls -A "$WORK/read-only-home")" ] || fail "something was made in the read-only home"
echo "launcher_failures: passed"
