#!/usr/bin/env bash
# The collector's pressure setpoint (CONS00 16, the setpoint of PID001 9)
# stepped from its steady 8.2 bar to 9.6875 bar at the start of a 60 s run:
# the derivative's kick puts the condenser's controller on its lower limit,
# it leaves the limit at 0.13 s (a located discontinuity), and the collector's
# pressure climbs towards the new setpoint (9.0 bar at 10 s). A larger step
# holds the controller on its limit from the start. Run from the checkout
# after a build; every located discontinuity is printed and the run
# statistics count them.
#
#   examples/quentorix/scenarios/collector_setpoint_step.sh [TEND] [SETPOINT]
set -euo pipefail
cd "$(dirname "$0")/../../.."
tend=${1:-60}
setpoint=${2:-9.6875}
entry=$(build/paramgen --list src/circuit/network/*.net examples/quentorix/params/*.par |
        awk '$3 == "CONS00" && $4 == 16 && $5 == "value" { print $1 }')
work=build/scenario-collector-step
rm -rf "$work" && cp -r examples/quentorix "$work"
export QOR="$PWD/data/qor"
exec build/qorhost --lib build/libquentorix_.so --circuit "$work/quentorix_" \
     --tend "$tend" --dt 0.1 --disc-printout 1 --stats 1 --summary \
     --set-double "$entry=$setpoint"
