#!/usr/bin/env bash
# Installs the build folder $1 into a fresh prefix and checks what lands there:
# the programs, the desktop entry, the AppStream description, the icons, the
# manual pages and the data files. $2 is the version the programs must print.
set -uo pipefail

build=$1
version=$2
id=io.github.scatterwright.Scatterwright
component_id=io.github.scatterwright.scatterwright
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

if ! cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1; then
  cat "$prefix.log" >&2
  rm -f "$prefix.log"
  echo "FAIL: cmake --install into $prefix" >&2
  exit 1
fi
rm -f "$prefix.log"

# The programs, started as a shell on a machine without a display finds them.
export PATH="$prefix/bin:/usr/bin:/bin"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
for program in scatterwright scatterwright-colors scatterwright-start; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not an installed program"
done
for program in scatterwright scatterwright-colors; do
  shown=$("$program" --version 2>&1)
  [ "$shown" = "$program $version" ] || fail "$program --version printed \"$shown\""
done
# scatterwright starts the window program or the command line's in its place,
# both in the private folder: without arguments or display, the window
# program says so in its own words, naming no missing program.
private=$prefix/libexec/scatterwright
for program in scatterwright-window scatterwright-command-line; do
  [ -x "$private/$program" ] || fail "libexec/scatterwright/$program is not an installed program"
  [ ! -e "$prefix/bin/$program" ] || fail "$program is installed in bin"
done
shown=$(scatterwright 2>&1)
status=$?
[ "$status" -eq 1 ] && [[ $shown == "scatterwright: no display to open the window on (DISPLAY is not set)"* ]] \
  || fail "scatterwright without arguments or display ended with $status and printed \"$shown\""
# scatterwright itself links no Qt, the command line's program no GUI library.
grep -q libQt6 <<<"$(ldd "$prefix/bin/scatterwright" 2>&1)" && fail "bin/scatterwright links Qt"
linked=$(ldd "$private/scatterwright-command-line" 2>&1)
for library in libQt6Gui libQt6Widgets libX11 libxcb libEGL libGL libfontconfig libharfbuzz; do
  if grep -q "$library" <<<"$linked"; then fail "the command line's program links $library"; fi
done
grep -q libQt6Widgets <<<"$(ldd "$private/scatterwright-window" 2>&1)" || fail "the window program does not link Qt Widgets"
# The launcher makes the working folder from the installed data files.
home=$(mktemp -d)
shown=$(HOME=$home scatterwright-start --version 2>&1)
[ "$shown" = "scatterwright $version" ] || fail "scatterwright-start --version printed \"$shown\""
for name in Basic.dat scatwrt.dat Colors.mdb; do
  cmp -s "$prefix/share/scatterwright/$name" "$home/Scatterwright/$name" \
    || fail "the launcher did not copy $name into the working folder"
done
rm -rf "$home"

# The desktop entry starts the launcher from bin and names the installed icon.
entry=$prefix/share/applications/$id.desktop
if [ -f "$entry" ]; then
  report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate failed"
  [ -z "$report" ] || fail "desktop-file-validate: $report"
  exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
  [ -x "$prefix/bin/$exec_program" ] || fail "the desktop entry's Exec=$exec_program is not in bin"
  grep -qx "Icon=$id" "$entry" || fail "the desktop entry does not name the icon $id"
else
  fail "share/applications/$id.desktop is missing"
fi

# The AppStream description, alone and with the desktop entry and icons it names.
metainfo=$prefix/share/metainfo/$component_id.metainfo.xml
if [ -f "$metainfo" ]; then
  appstreamcli validate --no-net --strict "$metainfo" >/dev/null 2>&1 \
    || fail "appstreamcli validate: $(appstreamcli validate --no-net --strict "$metainfo" 2>&1)"
  appstreamcli validate-tree --no-net --strict "$prefix" >/dev/null 2>&1 \
    || fail "appstreamcli validate-tree: $(appstreamcli validate-tree --no-net --strict "$prefix" 2>&1)"
  grep -q "<release version=\"$version\"" "$metainfo" || fail "the AppStream releases do not name version $version"
  pedantic=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1 | grep -E '^[EWIP]: ' || true)
  [ -z "$pedantic" ] || fail "appstreamcli validate --pedantic: $pedantic"
  # Every screenshot is a picture of the source tree, of the size it is given with.
  source_root=$(cd "$(dirname "$0")/../.." && pwd)
  while read -r width height picture; do
    shown=$(identify -format '%w %h' "$source_root/$picture" 2>&1)
    [ "$shown" = "$width $height" ] || fail "screenshot $picture: \"$shown\", the description says $width x $height"
  done < <(sed -n 's|.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">https://raw.githubusercontent.com/scatterwright/scatterwright/main/\([^<]*\)</image>.*|\1 \2 \3|p' "$metainfo")
  grep -q 'docs/preview-window.png' "$metainfo" || fail "the AppStream description shows no preview"
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" \
    || fail "the AppStream description does not launch $id.desktop"
else
  fail "share/metainfo/$component_id.metainfo.xml is missing"
fi

# One icon per theme size, drawn at that size, and the scalable one.
for size in 16 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
  shown=$(identify -format '%m %w %h' "$icon" 2>&1)
  [ "$shown" = "PNG $size $size" ] || fail "${size}x${size} icon: \"$shown\""
done
svg=$prefix/share/icons/hicolor/scalable/apps/$id.svg
grep -q '<svg ' "$svg" 2>/dev/null || fail "the scalable icon is not an SVG"
rsvg-convert --width=8 --height=8 "$svg" >/dev/null 2>&1 || fail "the scalable icon does not draw"

# Manual pages without a groff warning, each naming every option the program's help names.
for program in scatterwright scatterwright-colors; do
  page=$prefix/share/man/man1/$program.1
  if [ ! -f "$page" ]; then
    fail "share/man/man1/$program.1 is missing"
    continue
  fi
  warnings=$(groff -man -ww -z "$page" 2>&1)
  [ -z "$warnings" ] || fail "groff warns about $program.1: $warnings"
  shown=$(MANWIDTH=200 man -l "$page" 2>/dev/null)
  for option in $("$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    grep -q -- "$option" <<<"$shown" || fail "$program.1 does not describe $option"
  done
done

for name in Basic.dat scatwrt.dat Colors.mdb; do
  [ -s "$prefix/share/scatterwright/$name" ] || fail "share/scatterwright/$name is missing"
done

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) of the installed tree failed" >&2
  exit 1
fi
echo "installed tree in order"
