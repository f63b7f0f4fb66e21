// Term lists of the ideal-gas heat-capacity ranks 0 to 32, generated from the
// published coefficient files beside the sources (tools/fluidgen), which name
// each rank's publication and how its form was converted to c tau^t and
// Planck-Einstein terms.
//
// Ranks 12 (parahydrogen) and 25 (Halon 1301) have no published function of
// their tabled shape and hold no term; ranks 33 to 42 are empty by design.
// An empty rank answers as one: cv = -R_gp / M x 1000 and enthalpy 0.
#include "ideal_gas_cp.h"

namespace tpf {

const IdealGasRank kIdealGasRanks[TPF_IDEAL_GAS_RANKS] = {
#include "tpf/eos/ideal_gas/data/tpf_ideal_gas_rows.inc"
    // 33-42: no term
};

}  // namespace tpf
