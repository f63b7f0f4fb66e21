#!/usr/bin/env bash
# The commands the READMEs show, run as they stand on scratch copies, with the
# outputs the READMEs print under them. Each block below is a README's text;
# the test first finds it there (blank-led lines compared without their
# indent), so a README that changes a command fails here until the test runs
# the new one. Its /tmp/ folders become folders under WORK/tmp/.
#
# The commands run from a scratch checkout: build/ holds links to this build's
# programs and model library, src/ and data/ link to the source's, and
# examples/quentorix is a copy, which the steady start may rewrite.
#
#   check_readme_commands.sh SECTION SOURCE WORK QORHOST PARAMGEN NETGEN LIBRARY
#
# The commands are texts, expanded by the shell that runs them:
# shellcheck disable=SC2016
set -uo pipefail
[ $# -eq 7 ] || { echo "usage: $0 SECTION SOURCE WORK QORHOST PARAMGEN NETGEN LIBRARY" >&2; exit 2; }
section=$1 source=$2 work=$3
rm -rf "$work"
mkdir -p "$work/tmp" "$work/checkout/build" "$work/checkout/examples"
checkout=$work/checkout
ln -s "$4" "$checkout/build/qorhost"
ln -s "$5" "$checkout/build/paramgen"
ln -s "$6" "$checkout/build/netgen"
ln -s "$7" "$checkout/build/libquentorix_.so"
ln -s "$source/src" "$checkout/src"
ln -s "$source/data" "$checkout/data"
cp -r "$source/examples/quentorix" "$checkout/examples/"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# shown FILE TEXT: FILE holds TEXT's lines in a row, each compared without its
# leading blanks.
shown() {
  local file=$1 text=$2
  local flat_file flat_text
  flat_file=$(sed 's/^ *//' "$source/$file")
  flat_text=$(sed 's/^ *//' <<<"$text")
  [[ $flat_file == *"$flat_text"* ]] || fail "$file no longer shows:"$'\n'"$text"
}

# run NAME TEXT: runs the shown commands from the checkout, their /tmp/ moved
# under WORK; the output streams go to WORK/NAME.out and .err, the status to
# $status.
status=0
run() {
  local name=$1 text=${2//\/tmp\//$work\/tmp\/}
  (cd "$checkout" && bash -e -o pipefail -c "$text") >"$work/$name.out" 2>"$work/$name.err"
  status=$?
}

# Runs a shown block and expects exit 0.
run_shown() {
  shown "$1" "$3"
  run "$2" "$3"
  [ "$status" -eq 0 ] || fail "$2: exit $status"$'\n'"$(cat "$work/$2.err")"
}

# The value of variable K in the first or last record of a results file
# (two 32-bit integers R and N, then R records of the time and N variables).
record_value() {
  local file=$1 which=$2 k=$3 r n record
  read -r r n < <(od -An -t d4 -N 8 "$file")
  if [ "$which" = first ]; then record=0; else record=$((r - 1)); fi
  od -An -t f8 -j $((8 + (record * (n + 1) + k + 1) * 8)) -N 8 "$file" | tr -d ' '
}

# near A B TOL: |A - B| <= TOL.
near() { awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { d = a - b; exit !(d <= t && -d <= t) }'; }

expect_near() {
  near "$2" "$3" "$4" || fail "$1 is $2, not $3 within $4"
}

expect_file_has() {
  grep -qF -- "$2" "$work/$1" || fail "$1 lacks \"$2\":"$'\n'"$(head -c 1000 "$work/$1")"
}

readme=examples/quentorix/README.md
# Variables of the collector's loop (netgen --report): its pressure
# setpoint CONS00 16's output, its pressure TPFSCH00 1 p1.P, and restriction
# 10's opening with its reference CONS00 9's output.
setpoint_var=2981 pressure_var=2966 opening_var=2278 reference_var=2291
steady_pressure=8.198144898  # bar, CONS00 16 in params/steady.par
steady_values=$(grep -c '^  [^ ]* = ' "$source/examples/quentorix/params/steady.par")
notice="paramgen: the steady blocks override $steady_values values of the source (an edit of one changes nothing while its steady block stands); --overrides lists them"

copy_block='cp -r examples/quentorix /tmp/mysteam
# edit /tmp/mysteam/params/*.par
build/paramgen --data /tmp/mysteam/quentorix_.data \
    src/circuit/network/*.net /tmp/mysteam/params/*.par
QOR=$PWD/data/qor build/qorhost --lib build/libquentorix_.so \
    --circuit /tmp/mysteam/quentorix_ --tend 2 --dt 0.1 --summary'
regenerate='build/paramgen --data /tmp/mysteam/quentorix_.data \
    src/circuit/network/*.net /tmp/mysteam/params/*.par'
mysteam=$work/tmp/mysteam

# The README's edit of the collector's setpoint in the copy, 8 to 9 bar.
raise_setpoint() {
  sed -i '/^role CONS00 "pressure setpoint of PID001 9"$/,/^end$/s/^\(  value = \)8 /\19 /' \
    "$mysteam/params/control.par"
  grep -q '^  value = 9 .*collector' "$mysteam/params/control.par" ||
    fail "control.par holds no collector setpoint of 8 to raise"
}

case $section in
columns)
  # The top README's column names of the collector, as netgen prints them.
  block="build/netgen --report src/circuit/network/*.net | grep -A3 '^TPFSCH00 1 '"
  run_shown README.md columns "$block"
  shown README.md "$block"$'\n'"$(cat "$work/columns.out")"
  expect_file_has columns.out "P=$pressure_var(unknown 152)"
  ;;

running)
  # The example's run: 169 unknowns, nothing on the error stream, the
  # results beside the copy; without the global-parameter file the start-up
  # says so.
  run_shown "$readme" running 'cp -r examples/quentorix /tmp/steam
QOR=$PWD/data/qor build/qorhost --lib build/libquentorix_.so \
    --circuit /tmp/steam/quentorix_ --tend 1 --dt 0.1 --summary'
  expect_file_has running.out "Instantiating a system with 169 unknowns."
  expect_file_has running.out "summary: R = 22, N = 3322, first t = 0, last t = 1"
  [ -s "$work/running.err" ] && fail "the run wrote on the error stream: $(cat "$work/running.err")"
  [ -f "$work/tmp/steam/quentorix_.results" ] || fail "no /tmp/steam/quentorix_.results"
  rm "$work/tmp/steam/quentorix_.gp"
  run no_gp 'QOR=$PWD/data/qor build/qorhost --lib build/libquentorix_.so \
    --circuit /tmp/steam/quentorix_ --tend 1 --dt 0.1 --summary'
  [ "$status" -eq 0 ] || fail "no_gp: exit $status"
  expect_file_has no_gp.err "####### ReadGlobalParamFile: Failed to read global parameters for "
  ;;

change)
  # Changing a parameter: the copy's run, then restriction 10's reference
  # throttled to 0.65, which halves its opening of about 0.3 and moves the
  # plant off the steady start.
  run_shown "$readme" copy "$copy_block"
  expect_file_has copy.out "summary: R = 42, N = 3322, first t = 0, last t = 2"
  results=$mysteam/quentorix_.results
  before_opening=$(record_value "$results" first $opening_var)
  expect_near "the opening at the steady start" "$before_opening" 0.3 0.01
  expect_near "the collector's pressure at 2 s" "$(record_value "$results" last $pressure_var)" \
    $steady_pressure 1e-6
  edit='inst CONS00 9
  value = 0.65                        # restriction 10 throttled
end'
  shown "$readme" "add to the
copy's \`control.par\`

$edit"
  printf '\n%s\n' "$edit" >>"$mysteam/params/control.par"
  run_shown "$readme" regenerate "$regenerate"
  run rerun "$(tail -2 <<<"$copy_block")"
  [ "$status" -eq 0 ] || fail "rerun: exit $status"
  expect_near "the reference" "$(record_value "$results" first $reference_var)" 0.65 0
  expect_near "the throttled opening" "$(record_value "$results" first $opening_var)" \
    "$(awk -v o="$before_opening" 'BEGIN { printf "%.12f", o - 0.15 }')" 1e-9
  near "$(record_value "$results" last $pressure_var)" $steady_pressure 1e-3 &&
    fail "the collector's pressure stayed at the steady $steady_pressure bar"
  ;;

setpoint)
  # The setpoint raised in the copy changes nothing while its steady block
  # stands: paramgen says so, --overrides names it, and --list gives the
  # entry that --set-double takes at run time. Then the steady block deleted:
  # the step at t = 0, the rest of the plant steady.
  run_shown "$readme" copy "$(head -1 <<<"$copy_block")"
  raise_setpoint
  run_shown "$readme" notice "$regenerate"
  shown "$readme" "$notice"
  [ "$(cat "$work/notice.err")" = "$notice" ] ||
    fail "paramgen --data says"$'\n'"$(cat "$work/notice.err")"$'\n'"not"$'\n'"$notice"
  cmp -s "$mysteam/quentorix_.data" "$source/examples/quentorix/quentorix_.data" ||
    fail "the raised setpoint changed the parameter file while its steady block stands"
  overrides="build/paramgen --overrides src/circuit/network/*.net /tmp/mysteam/params/*.par | grep 'CONS00 16'"
  printed='/tmp/mysteam/params/control.par:58: CONS00 16 value = 9 is overridden by the steady value 8.198144898 at /tmp/mysteam/params/steady.par:640'
  run_shown "$readme" overrides "$overrides"
  shown "$readme" "$overrides"$'\n'"$printed"
  [ "$(cat "$work/overrides.out")" = "${printed//\/tmp\//$work/tmp/}" ] ||
    fail "--overrides | grep prints"$'\n'"$(cat "$work/overrides.out")"

  # Shown in the text, over two lines.
  shown "$readme" 'build/paramgen
  --list src/circuit/network/*.net /tmp/mysteam/params/*.par'
  run list 'build/paramgen --list src/circuit/network/*.net /tmp/mysteam/params/*.par'
  [ "$status" -eq 0 ] || fail "list: exit $status"
  entry=$(awk '$3 == "CONS00" && $4 == 16 && $5 == "value" { print $1 }' "$work/list.out")
  [ -n "$entry" ] || fail "paramgen --list names no CONS00 16 value"
  [ "$(wc -l <"$work/list.out")" -eq "$(wc -l <"$mysteam/quentorix_.data")" ] ||
    fail "paramgen --list does not give one line per entry of the parameter file"
  run set_double "QOR=\$PWD/data/qor build/qorhost --lib build/libquentorix_.so \
    --circuit /tmp/mysteam/quentorix_ --tend 0.1 --dt 0.1 --set-double $entry=9"
  [ "$status" -eq 0 ] || fail "set_double: exit $status"
  expect_near "the setpoint set at run time" \
    "$(record_value "$mysteam/quentorix_.results" first $setpoint_var)" 9 0

  run_shown "$readme" delete "sed -i '/^steady CONS00 16\$/,/^end\$/d' /tmp/mysteam/params/steady.par"
  run regenerated "$regenerate"
  [ "$(cat "$work/regenerated.err")" = "${notice/ $steady_values / $((steady_values - 1)) }" ] ||
    fail "after the deletion paramgen says $(cat "$work/regenerated.err")"
  run deleted 'QOR=$PWD/data/qor build/qorhost --lib build/libquentorix_.so \
    --circuit /tmp/mysteam/quentorix_ --tend 0.1 --dt 0.1'
  [ "$status" -eq 0 ] || fail "deleted: exit $status"
  results=$mysteam/quentorix_.results
  expect_near "the setpoint at t = 0" "$(record_value "$results" first $setpoint_var)" 9 0
  expect_near "the collector's pressure at t = 0" \
    "$(record_value "$results" first $pressure_var)" $steady_pressure 1e-6
  ;;

redo)
  # The steady start redone for the raised setpoint: one pass converges and
  # the new steady block holds the new setpoint.
  run_shown "$readme" copy "$(head -1 <<<"$copy_block")"
  raise_setpoint
  run_shown "$readme" redo "sed -i '/^steady CONS00 16\$/,/^end\$/d' /tmp/mysteam/params/steady.par
$regenerate
QOR=\$PWD/data/qor build/qorhost --lib build/libquentorix_.so \\
    --circuit /tmp/mysteam/quentorix_ --runtype 4 --tend 0.1 --dt 0.1
build/paramgen --steady-from /tmp/mysteam/quentorix_.results \\
    --steady-out /tmp/mysteam/params/steady.par \\
    src/circuit/network/*.net /tmp/mysteam/params/*.par
$regenerate"
  grep -q "No good solution" "$work/redo.err" "$work/redo.out" && fail "the pass did not converge"
  grep -A1 '^steady CONS00 16$' "$mysteam/params/steady.par" | grep -q '^  value = 9 ' ||
    fail "the new steady block does not give CONS00 16 the value 9"
  ;;

steady)
  # The stabilising run from the committed steady start: the four lines of
  # the gas library's rejected trial, exit 0, and the steady start it began
  # from written back (every value within 1e-4), the spray named.
  run_shown "$readme" copy 'cp -r examples/quentorix /tmp/steam'
  run_shown "$readme" stabilise 'QOR=$PWD/data/qor build/qorhost --lib build/libquentorix_.so \
    --circuit /tmp/steam/quentorix_ --runtype 4 --tend 0.1 --dt 0.1
build/paramgen --steady-from /tmp/steam/quentorix_.results \
    --steady-out examples/quentorix/params/steady.par \
    src/circuit/network/*.net examples/quentorix/params/*.par'
  gas='Error in pneumatic data of gas 201.
Specific heat at constant pressure should be greater than zero.
Error in pneumatic data of gas 202.
Specific heat at constant pressure should be greater than zero.'
  shown "$readme" "$gas"
  [ "$(grep -v '^paramgen: ' "$work/stabilise.err" | sed '/^$/d')" = "$gas" ] ||
    fail "the stabilising run's error stream:"$'\n'"$(cat "$work/stabilise.err")"
  expect_file_has stabilise.err "paramgen: PID001 17 ended at its lower limit 0"
  grep -q "No good solution" "$work/stabilise.out" "$work/stabilise.err" && fail "no convergence"
  paste <(grep -o '^  [^ ]* = [^ ]*' "$source/examples/quentorix/params/steady.par") \
        <(grep -o '^  [^ ]* = [^ ]*' "$checkout/examples/quentorix/params/steady.par") |
    awk '$1 != $4 || $3 - $6 > 1e-4 || $6 - $3 > 1e-4 { print; bad = 1 } END { exit bad }' \
      >"$work/moved.txt" || fail "steady values moved:"$'\n'"$(head "$work/moved.txt")"
  [ "$(grep -c '^  [^ ]* = ' "$checkout/examples/quentorix/params/steady.par")" = "$steady_values" ] ||
    fail "the rewritten steady.par holds another number of values"
  # The table's entries from the example's source, one line each.
  shown "$readme" '`build/paramgen --list src/circuit/network/*.net
examples/quentorix/params/*.par` prints every parameter-table entry'
  run list 'build/paramgen --list src/circuit/network/*.net examples/quentorix/params/*.par'
  [ "$status" -eq 0 ] || fail "list: exit $status"
  [ "$(wc -l <"$work/list.out")" -eq "$(wc -l <"$checkout/examples/quentorix/quentorix_.data")" ] ||
    fail "paramgen --list does not give one line per entry of the parameter file"
  grep -Eq '^[0-9]+ real CONS00 16 value - 8\.198' "$work/list.out" ||
    fail "paramgen --list gives no \"entry kind TYPE K name unit value\" line for CONS00 16"
  ;;

scenario)
  # The collector setpoint scenario: its description, a short run into a new
  # folder (the step, its located discontinuity, the statistics), a folder
  # that holds anything refused, and the default scratch folder under TMPDIR.
  script=examples/quentorix/scenarios/collector_setpoint_step.sh
  shown "$readme" "$script [--out DIR] [TEND] [SETPOINT]"
  run help "$script --help"
  [ "$status" -eq 0 ] || fail "--help: exit $status"
  expect_file_has help.out "$script [--out DIR] [TEND] [SETPOINT]"
  run short "$script --out /tmp/step 0.2"
  [ "$status" -eq 0 ] || fail "short: exit $status"$'\n'"$(cat "$work/short.err")"
  [ "$(head -1 "$work/short.out")" = \
    "collector_setpoint_step: 0.2 s in host steps of 0.1 s into $work/tmp/step" ] ||
    fail "its first line: $(head -1 "$work/short.out")"
  expect_file_has short.out "PID001 instance 9 discontinuity at Time = "
  expect_file_has short.out "Run statistics"
  expect_file_has short.out "summary: R = 8, N = 3322, first t = 0, last t = 0.2"
  expect_near "the stepped setpoint" \
    "$(record_value "$work/tmp/step/quentorix_.results" first $setpoint_var)" 9.6875 0
  # Every file of the folder with its size, time and contents.
  fingerprint() { find "$1" -printf '%p %s %T@\n' -type f -exec md5sum {} \; | sort; }
  before=$(fingerprint "$work/tmp/step")
  run refused "$script --out /tmp/step 0.1"
  [ "$status" -eq 2 ] || fail "a folder that holds files: exit $status"
  expect_file_has refused.err "is not empty; name a new or empty folder"
  [ "$(fingerprint "$work/tmp/step")" = "$before" ] ||
    fail "the refused run changed the folder"
  run default "TMPDIR=/tmp/ $script 0.1 9"
  [ "$status" -eq 0 ] || fail "default: exit $status"
  folder=$(head -1 "$work/default.out" | sed -n 's/^collector_setpoint_step: 0.1 s in host steps of 0.1 s into //p')
  [[ $folder == "$work"/tmp/collector-step.* ]] || fail "the default folder is \"$folder\""
  expect_near "the setpoint given" "$(record_value "$folder/quentorix_.results" first $setpoint_var)" 9 0
  ;;

*)
  echo "$0: no section $section" >&2
  exit 2
  ;;
esac

[ "$failures" -eq 0 ] || { echo "$failures failure(s); the files are in $work" >&2; exit 1; }
echo "$section: every shown command ran as the README says"
