#!/usr/bin/env bash
# Copies standing on an object rest on the highest ground under their whole
# footprint, with POV-Ray as the oracle: under a fine grid over each written
# copy's box, it traces the copy from below and the ground from above.
# Crates and a scaled, turned blob on a 45 degree slope, upright or turned to
# it, sink into it by at most 1 % of their size; bodies set off their origin
# rest on a bumpy height field within 1 % of their size; trees, upright on the
# slope, stand on their trunk, touching the slope within 1 % of their size,
# not on the box of their wide crown; and chess2's pieces,
# keeping their own textures, stand on its board with every trace under them
# on the board, none over its edge, though the area reaches to the edge.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/footprint_check.sh"
prepare_folder footprint.inc
chess=/usr/share/doc/povray/examples/advanced/chess2.pov
[ -r "$chess" ] || fail "POV-Ray's chess2 example is missing: install povray-examples"

# run NAME OPTIONS...: a run into NAME.pov, which must succeed quietly.
run() {
  local name=$1
  shift
  (cd "$FOLDER" && "$SCATTERWRIGHT" --create "$name.pov" "$@") >"$WORK/program.out" 2>"$WORK/program.err" \
    || fail "the $name run failed: $(cat "$WORK/program.err")"
  expect_quiet_console
}

# worst WHAT COLUMN LIMIT: every copy's COLUMN (4 sink, 5 gap) at most LIMIT times its size.
worst() {
  awk -v what="$1" -v column="$2" -v limit="$3" '/^copy / {
         if ($column > limit * $3) { print "copy " $2 " of size " $3 ": " what " " $column; bad = 1 } }
       END { exit bad }' "$WORK/footprint.log" || fail "$1 beyond $3 of the copy's size"
}

for object in Crate Stone; do
  for align in 0 1; do
    run "$object-$align" --include footprint.inc --object "$object" --copies 30 --seed 4 --turn y --sizes 1,3 \
      --on Slope --align "$align" --area -10,-20,-10,10,20,10
    footprint_check "$FOLDER/$object-$align.pov" footprint.inc Slope 60
    worst "$object (align $align) sinks into the slope by" 4 0.01
  done
done

# A tree that rested on its crown's box would float by a tenth of its size above the slope.
run trees --include footprint.inc --object Tree --copies 30 --seed 5 --turn y --sizes 1,3 --on Slope \
  --area -10,-20,-10,10,20,10
footprint_check "$FOLDER/trees.pov" footprint.inc Slope 60
worst "a tree sinks into the slope by" 4 0.01
awk '/^copy / && -$4 > 0.01 * $3 { print "tree " $2 " of size " $3 " floats above the slope by " -$4; bad = 1 }
     END { exit bad }' "$WORK/footprint.log" || fail "a tree floats above the slope by more than 1 % of its size"

run bodies --include footprint.inc --object Body --copies 60 --seed 3 --turn y --sizes 1,3 --on Field \
  --area -8,-10,-8,8,10,8
footprint_check "$FOLDER/bodies.pov" footprint.inc Field 60
worst "a body sinks into the field by" 4 0.01
worst "a body floats above the highest ground under it by" 5 0.01

{
  for inc in shapes colors textures skies metals woods; do echo "#include \"$inc.inc\""; done
  sed -n '/^#declare PawnBase =/,/^object { Pieces }/p' "$chess" | sed '$d'
  echo '#declare BoundedQueen = object { WQueen bounded_by { box { <-3.1, -0.1, -3.1>, <3.1, 12.8, 3.1> } } }'
} >"$FOLDER/chess.inc"
# The board's top is 64 square; pieces 6 across whose origins fell within 3 of its edge would hang over it.
run chess --include chess.inc --mix WPawn:2,BPawn:2,BoundedQueen:1,BRook:1,WKnight:1 --copies 24 --seed 3 \
  --turn y --no-random-sizes --keep-texture --on Board --area -32,0,-32,32,0,32
board="$FOLDER/chess.pov"
[ "$(grep -ac '^object { ' "$board")" -eq 24 ] || fail "not 24 pieces"
sed -n '/^\/\/ [A-Za-z]* #1\r$/,$p' "$board" | grep -aq 'texture\|pigment' && fail "a piece was given a texture"
footprint_check "$board" chess.inc Board 60
awk '/^copy / && $6 > 0 { print "piece " $2 ": " $6 " traces under it miss the board"; bad = 1 } END { exit bad }' \
  "$WORK/footprint.log" || fail "a piece hangs over the board's edge"
worst "a piece sinks into the board by" 4 0.01
near=$(awk -F'[<>, ]+' '/^  translate/ { x = $3 < 0 ? -$3 : $3; z = $5 < 0 ? -$5 : $5
                         if (x > 26 || z > 26) n++ } END { print n + 0 }' "$board")
[ "$near" -ge 1 ] || fail "no piece stands near the board's edge, where the footprint is what keeps it on"
render "$board" "$WORK/chess.png"
cp "$WORK/chess.png" "$ARTEFACTS/$TEST_NAME-chess.png"
echo "footprint_rests: passed"
