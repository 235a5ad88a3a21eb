#!/usr/bin/env bash
# From the command line: a box too small for every crate kept apart writes as
# many as fit with --as-many-as-fit, says how many and why in one line and
# exits 0, and refuses without it; a Create run replaces its scene file only
# with --replace, whole, and a recipe replays such a run again and again.
. "$(dirname "$0")/lib.sh"
prepare_folder ring.inc

run() { (cd "$FOLDER" && "$SCATTERWRIGHT" "$@") >"$WORK/program.out" 2>"$WORK/program.err"; }
crates=(--include ring.inc --object Ring --copies 200 --seed 8 --turn y --apart 3 --area 0,0,0,20,0,20 --sizes 1,2)

run --create refused.pov "${crates[@]}" && fail "200 rings fitted in the small box"
grep -q '^scatterwright: Only [0-9]* of the 200 copies fit in the area box kept 3 apart' "$WORK/program.err" \
  || fail "no refusal: $(cat "$WORK/program.err")"
[ -e "$FOLDER/refused.pov" ] && fail "the refused run left a scene"

run --create fewer.pov "${crates[@]}" --as-many-as-fit || fail "as many as fit failed: $(cat "$WORK/program.err")"
[ -s "$WORK/program.err" ] && fail "as many as fit complained: $(cat "$WORK/program.err")"
[ "$(wc -l <"$WORK/program.out")" -eq 1 ] || fail "not one line: $(cat "$WORK/program.out")"
line=$(cat "$WORK/program.out")
[[ "$line" =~ ^scatterwright:\ Wrote\ ([0-9]+)\ of\ the\ 200\ copies,\ as\ many\ as\ fit:\ ([0-9]+)\ found\ no\ room\ in\ the\ area\ box\ kept\ 3\ apart\.$ ]] \
  || fail "the line does not say how many and why: $line"
written=${BASH_REMATCH[1]}
[ $(( written + BASH_REMATCH[2] )) -eq 200 ] || fail "the counts do not add up to 200: $line"
[ "$written" -ge 10 ] && [ "$written" -lt 200 ] || fail "$written rings written"
[ "$(grep -ac '^object { Ring' "$FOLDER/fewer.pov")" -eq "$written" ] || fail "the scene does not hold $written rings"
expect_placement_line "$FOLDER/fewer.pov" 'seed=8 turn=y apart=3 as-many-as-fit=on' ""
# The rings written keep their distance, (si + sj) / 2 times 3.
awk -F'[<>, ]+' '/^  scale/ { s = $3 } /^  translate/ { n++; x[n] = $3; z[n] = $5; sc[n] = s }
     END { for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) {
             d = sqrt((x[i] - x[j]) ^ 2 + (z[i] - z[j]) ^ 2)
             if (d < 3 * (sc[i] + sc[j]) / 2 - 1e-9) { print "rings " i " and " j " are " d " apart"; bad = 1 } }
           exit bad }' "$FOLDER/fewer.pov" || fail "two rings written are too close"
render "$FOLDER/fewer.pov" "$WORK/fewer.png"

# Create refuses a file that is there, and leaves it; --replace puts a whole new one in its place.
cp "$FOLDER/fewer.pov" "$WORK/before.pov"
run --create fewer.pov --include ring.inc --object Ring --copies 5 && fail "Create wrote over a scene"
grep -q 'the file already exists\. Delete it first, replace it with --replace' "$WORK/program.err" \
  || fail "the refusal offers no --replace: $(cat "$WORK/program.err")"
cmp -s "$FOLDER/fewer.pov" "$WORK/before.pov" || fail "the refused run changed the scene"
run --create fewer.pov --include ring.inc --object Ring --copies 5 --seed 4 --replace --save-recipe again.toml \
  || fail "--replace failed: $(cat "$WORK/program.err")"
expect_quiet_console
[ "$(grep -ac '^object { Ring' "$FOLDER/fewer.pov")" -eq 5 ] || fail "the replaced scene does not hold 5 rings"
grep -q '^replace = true$' "$FOLDER/again.toml" || fail "the recipe does not keep --replace: $(cat "$FOLDER/again.toml")"
ls -a "$FOLDER" | grep -q '^\.fewer' && fail "a hidden file was left beside the scene: $(ls -a "$FOLDER")"
# The recipe replays the run twice, each time the same scene.
cp "$FOLDER/fewer.pov" "$WORK/first.pov"
for replay in 1 2; do
  run --recipe again.toml || fail "replay $replay failed: $(cat "$WORK/program.err")"
  diff <(sed 's/created by Scatterwright on .*//' "$WORK/first.pov") \
       <(sed 's/created by Scatterwright on .*//' "$FOLDER/fewer.pov") >/dev/null || fail "replay $replay wrote another scene"
done
status=0
run --append fewer.pov --object Ring --copies 1 --replace || status=$?
[ "$status" -eq 2 ] || fail "--replace with --append was not a wrong command line: status $status"
grep -q '^scatterwright: --replace goes with --create only' "$WORK/program.err" || fail "$(cat "$WORK/program.err")"
echo "fewer_and_replace: passed"
