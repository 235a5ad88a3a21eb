#!/usr/bin/env bash
# Textures the scene declares, from the command line: rocks drawn from
# stones.inc's T_Stone1 to T_Stone44 by a pattern, with the texture modifiers
# after each name, and chess pieces of POV-Ray's chess2 that keep their own
# T_Silver_3B and T_Gold_3C. POV-Ray renders both scenes as they stand. A
# name that is no texture, a colour beside the kept texture, and a piece
# whose CSG POV-Ray cannot bound are refused, naming what is wrong.
. "$(dirname "$0")/lib.sh"
prepare_folder rocks.inc
chess=/usr/share/doc/povray/examples/advanced/chess2.pov
[ -r "$chess" ] || fail "POV-Ray's chess2 example is missing: install povray-examples"

(cd "$FOLDER" && "$SCATTERWRIGHT" --create rocks.pov --include rocks.inc --object Rock --copies 60 --seed 11 \
  --turn y --textures 'T_Stone*,T_Stone8:5' --texture 'scale 0.3' --area -20,0,-20,20,0,20) \
  >"$WORK/program.out" 2>"$WORK/program.err" || fail "the rocks failed: $(cat "$WORK/program.err")"
expect_quiet_console
rocks="$FOLDER/rocks.pov"
expect_placement_line "$rocks" 'seed=11 turn=y textures=T_Stone\*:1,T_Stone8:5' "naming the textures"
[ "$(grep -ac $'^  texture { T_Stone[0-9]*\r$' "$rocks")" -eq 60 ] || fail "not every rock has a stone texture"
[ "$(grep -ac $'^scale 0.3\r$' "$rocks")" -eq 60 ] || fail "the modifiers do not follow every texture"
grep -aq 'pigment' <(sed -n '/^\/\/ Rock #1/,$p' "$rocks") && fail "a rock has a pigment beside its texture"
# Every name is one stones.inc declares, many of them are used, and T_Stone8's weight shows.
declared=$(cat /usr/share/povray-3.7/include/stones[12].inc | grep -o '^#declare T_Stone[0-9]* *=' | grep -o 'T_Stone[0-9]*' | sort -u)
[ "$(echo "$declared" | wc -l)" -eq 44 ] || fail "stones.inc does not declare 44 stone textures"
used=$(grep -ao $'^  texture { T_Stone[0-9]*' "$rocks" | grep -o 'T_Stone[0-9]*')
for name in $(echo "$used" | sort -u); do echo "$declared" | grep -qx "$name" || fail "$name is not declared"; done
[ "$(echo "$used" | sort -u | wc -l)" -ge 20 ] || fail "fewer than 20 textures among 60 rocks"
[ "$(echo "$used" | grep -cx T_Stone8)" -ge 4 ] || fail "T_Stone8, five times as likely, came up fewer than 4 times"
render "$rocks" "$WORK/rocks.png"

# A name no file declares, and a texture given as the colour.
(cd "$FOLDER" && "$SCATTERWRIGHT" --create wrong.pov --include rocks.inc --object Rock --copies 3 \
  --textures T_Stone8,T_Marble) >"$WORK/wrong.out" 2>"$WORK/wrong.err" && fail "an undeclared texture was taken"
grep -q '^scatterwright: --textures: "T_Marble" is not a texture that the scene text before the copies declares' \
  "$WORK/wrong.err" || fail "the undeclared texture is not named: $(cat "$WORK/wrong.err")"
[ -e "$FOLDER/wrong.pov" ] && fail "a refused run left a scene"
(cd "$FOLDER" && "$SCATTERWRIGHT" --create wrong.pov --include rocks.inc --object Rock --copies 3 --color T_Stone8) \
  >"$WORK/wrong.out" 2>"$WORK/wrong.err" && fail "a texture was taken for a colour"
grep -q '^scatterwright: --color: "T_Stone8" is a texture, which a pigment cannot take: give it as --textures\.' \
  "$WORK/wrong.err" || fail "the texture given as a colour is not named: $(cat "$WORK/wrong.err")"

# The chess pieces of chess2, declared as chess2 declares them, the crowned ones bounded as well.
{
  for inc in shapes colors textures skies metals woods; do echo "#include \"$inc.inc\""; done
  sed -n '/^#declare PawnBase =/,/^object { Pieces }/p' "$chess" | sed '$d'
  echo '#declare BoundedQueen = object { WQueen bounded_by { box { <-3.1, -0.1, -3.1>, <3.1, 12.8, 3.1> } } }'
} >"$FOLDER/chess.inc"
(cd "$FOLDER" && "$SCATTERWRIGHT" --create unbounded.pov --include chess.inc --mix WPawn:2,WQueen:1 --copies 8 \
  --seed 3 --turn y --no-random-sizes --keep-texture --on Board --area -30,0,-30,30,0,30) \
  >"$WORK/unbounded.out" 2>"$WORK/unbounded.err" && fail "the unbounded queen was measured"
grep -q 'The object "WQueen" has no bounds that POV-Ray can measure.*Give it a bounded_by' "$WORK/unbounded.err" \
  || fail "no bounded_by hint: $(cat "$WORK/unbounded.err")"
(cd "$FOLDER" && "$SCATTERWRIGHT" --create coloured.pov --include chess.inc --object WPawn --copies 2 \
  --keep-texture --color Red) >"$WORK/coloured.out" 2>"$WORK/coloured.err" && fail "a colour was taken beside the kept texture"
grep -q '^scatterwright: --keep-texture and --color exclude each other' "$WORK/coloured.err" \
  || fail "the conflict is not named: $(cat "$WORK/coloured.err")"

(cd "$FOLDER" && "$SCATTERWRIGHT" --create chess.pov --include chess.inc --mix WPawn:2,BPawn:2,BoundedQueen:1,BRook:1 \
  --copies 16 --seed 3 --turn y --no-random-sizes --keep-texture --on Board --area -30,0,-30,30,0,30) \
  >"$WORK/program.out" 2>"$WORK/program.err" || fail "the chess run failed: $(cat "$WORK/program.err")"
expect_quiet_console
board="$FOLDER/chess.pov"
expect_placement_line "$board" 'seed=3 turn=y on=Board mix=WPawn:2,BPawn:2,BoundedQueen:1,BRook:1 keep-texture=on' \
  "keeping the texture"
[ "$(grep -ac '^object { ' "$board")" -eq 16 ] || fail "not 16 pieces"
sed -n '/^\/\/ [A-Za-z]* #1\r$/,$p' "$board" | grep -aq 'texture\|pigment' && fail "a piece was given a texture"
render "$board" "$WORK/chess.png"
echo "textured_copies: passed"
