#!/usr/bin/env bash
# check_connects.sh PLACE...: fails, naming each, when a C++ file connects a
# signal without a context object (a lambda or a free function as the third
# argument) or through SIGNAL()/SLOT() strings. A folder is searched for .cpp
# and .h files; a file is checked whatever its name. QT_NO_CONTEXTLESS_CONNECT
# tells Qt 6.7 and later the same; the Qt the project builds with today
# ignores it, so the sources are searched.
set -euo pipefail

sources() {
  local place
  for place in "$@"; do
    if [ -d "$place" ]; then
      find "$place" \( -name .git -o -name node_modules -o -name 'build*' \) -prune -o \
        -type f \( -name '*.cpp' -o -name '*.h' \) -print0
    else
      printf '%s\0' "$place"
    fi
  done
}

found=$(sources "$@" | xargs -0 -r perl -0ne '
          while (/\bconnect\(\s*[^,;]+?,\s*&[\w:]+,\s*(?:\[|[a-z]\w*\s*\)|&[a-z]\w*\s*\))/g) {
              print "$ARGV: $&\n";
          }
          while (/\b(?:SIGNAL|SLOT)\(/g) {
              print "$ARGV: $&\n";
          }')
if [ -n "$found" ]; then
  echo "connections without a context object or through strings:"
  echo "$found"
  exit 1
fi
echo "every connection has a context object and uses pointers to members"
