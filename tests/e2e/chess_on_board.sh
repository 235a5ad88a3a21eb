#!/usr/bin/env bash
# The README's chessmen, run as it shows it: the recipe in docs/chess stands 26
# of objects/chess.inc's knights and rooks, kept apart by their size, on a
# board, at positions with a decimal, in their own silver and gold, framed
# by the camera --frame writes.
# POV-Ray is the oracle: under a fine grid over each written piece's box it
# traces the piece from below and the board from above, and every trace under
# a piece hits the board, none over its edge, though the area reaches to
# within half a unit of it. POV-Ray renders the scene.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/footprint_check.sh"
prepare_folder
[ -r /usr/share/doc/povray/examples/objects/chess.inc ] || fail "POV-Ray's chess.inc example is missing: install povray-examples"
cp -r "$(dirname "$0")/../../docs/chess" "$FOLDER/"

(cd "$FOLDER" && "$SCATTERWRIGHT" --recipe chess/chess.toml) >"$WORK/program.out" 2>"$WORK/program.err" \
  || fail "the recipe's run failed: $(cat "$WORK/program.err")"
expect_quiet_console

scene="$FOLDER/chess/chess.pov"
[ -f "$scene" ] || fail "no scene file written beside the recipe"
grep -q $'^// Placement: seed=8 turn=y apart=11.017 position-decimals=1 on=Board frame=on mix=Knight:1,Rook:1 keep-texture=on\r$' "$scene" \
  || fail "no placement line naming the board and the kept textures: $(grep -a '^// Placement' "$scene")"
[ "$(grep -ac '^object { ' "$scene")" -eq 26 ] || fail "not 26 pieces"
for piece in Knight Rook; do
  grep -aq "^object { $piece"$'\r$' "$scene" || fail "no $piece of the mix was written"
done
sed -n '/^\/\/ [A-Za-z]* #1\r$/,$p' "$scene" | grep -aq 'texture\|pigment' && fail "a piece was given a texture"
awk -F'[<>, ]+' '/^  translate/ { if ($3 ~ /\.[0-9]/ || $5 ~ /\.[0-9]/) decimal++ } END { exit !(decimal > 0) }' "$scene" \
  || fail "no piece stands at a position with a decimal"
near=$(awk -F'[<>, ]+' '/^  translate/ { x = $3 < 0 ? -$3 : $3; z = $5 < 0 ? -$5 : $5
                         if (x > 34 || z > 34) n++ } END { print n + 0 }' "$scene")
# Pieces 8 across whose origins fell within 4 of the board's edge would hang over it.
[ "$near" -ge 1 ] || fail "no piece stands near the board's edge, where the footprint is what keeps it on"

footprint_check "$scene" chess/chessmen.inc Board 40
awk '/^copy / && $6 > 0 { print "piece " $2 ": " $6 " traces under it miss the board"; bad = 1 } END { exit bad }' \
  "$WORK/footprint.log" || fail "a piece hangs over the board's edge"
awk '/^copy / { if ($4 > 0.01 * $3 || $5 > 0.01 * $3) { print "piece " $2 ": sinks " $4 ", floats " $5; bad = 1 } }
     END { exit bad }' "$WORK/footprint.log" || fail "a piece does not rest on the board"

# The basic scene's camera comes before the framing one, which POV-Ray takes
# as the last, warning of the first; any other warning fails the render.
(cd "$FOLDER/chess" && HOME="$WORK" povray +Ichess.pov +O"$WORK/chess.png" +W80 +H60 -D +FN) >"$WORK/povray.log" 2>&1 \
  || fail "POV-Ray failed on the scene: $(tail -20 "$WORK/povray.log")"
grep -E "Parse Error|Parse Warning" "$WORK/povray.log" | grep -v "Parse Warning: More than one camera in scene" \
  && fail "POV-Ray did not take the scene as it stands"
[ "$(grep -c "Parse Warning" "$WORK/povray.log")" -le 1 ] || fail "POV-Ray warned more than once: $(grep -A3 'Parse Warning' "$WORK/povray.log")"
[ -s "$WORK/chess.png" ] || fail "POV-Ray wrote no picture"
cp "$WORK/chess.png" "$ARTEFACTS/$TEST_NAME-render.png"
echo "chess_on_board: passed"
