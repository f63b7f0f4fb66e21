#!/usr/bin/env bash
# The collector's pressure setpoint (CONS00 16, the setpoint of PID001 9)
# stepped from its steady 8.2 bar to 9.6875 bar at the start of a 60 s run:
# the derivative's kick puts the condenser's controller on its lower limit,
# it leaves the limit at 0.13 s (a located discontinuity), and the collector's
# pressure climbs towards the new setpoint (9.0 bar at 10 s). A larger step
# holds the controller on its limit from the start. Run from any folder once
# the checkout's build holds paramgen, qorhost and the model library; every
# located discontinuity is printed and the run statistics count them.
#
#   examples/quentorix/scenarios/collector_setpoint_step.sh [--out DIR] [TEND] [SETPOINT]
#
# The run is TEND / 0.1 host steps of 0.1 s (600 for the default 60 s, about
# 4 CPU s on the development machine). It works on a copy of the example
# inputs in DIR, a new or empty folder (by default a new scratch folder under
# ${TMPDIR:-/tmp}), and leaves its results there; it never removes a file.
set -euo pipefail
usage() {
  echo "usage: $0 [--out DIR] [TEND] [SETPOINT]   (TEND 60 s, SETPOINT 9.6875 bar)" >&2
  exit 2
}
out=""
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --out) [ $# -ge 2 ] || usage; out=$2; shift 2 ;;
    -h|--help) sed -n '2,16s/^# \{0,1\}//p' "$0"; exit 0 ;;
    -*) usage ;;
    *) args+=("$1"); shift ;;
  esac
done
[ ${#args[@]} -le 2 ] || usage
tend=${args[0]:-60}
setpoint=${args[1]:-9.6875}
checkout=$(cd "$(dirname "$0")/../../.." && pwd)
# ./run.sh builds the model library and the host only; paramgen finds the
# setpoint's entry.
for built in paramgen qorhost libquentorix_.so; do
  if [ ! -e "$checkout/build/$built" ]; then
    echo "$0: $checkout/build/$built is missing;" \
         "build it with: cmake --build build --target paramgen qorhost quentorix_" >&2
    exit 2
  fi
done

# A folder that holds anything is refused: results the script did not write
# are never overwritten.
if [ -z "$out" ]; then
  out=$(mktemp -d "${TMPDIR:-/tmp}/collector-step.XXXXXX")
elif [ -e "$out" ] && [ -n "$(ls -A "$out")" ]; then
  echo "$0: $out is not empty; name a new or empty folder" >&2
  exit 2
fi
mkdir -p "$out"
out=$(cd "$out" && pwd)

cd "$checkout"
entry=$(build/paramgen --list src/circuit/network/*.net examples/quentorix/params/*.par |
        awk '$3 == "CONS00" && $4 == 16 && $5 == "value" { print $1 }')
cp -r examples/quentorix/. "$out/"
echo "collector_setpoint_step: ${tend} s in host steps of 0.1 s into $out"
export QOR="$checkout/data/qor"
exec build/qorhost --lib build/libquentorix_.so --circuit "$out/quentorix_" \
     --tend "$tend" --dt 0.1 --disc-printout 1 --stats 1 --summary \
     --set-double "$entry=$setpoint"
