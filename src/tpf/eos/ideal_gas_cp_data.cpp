// Term lists of the ideal-gas heat-capacity ranks.
//
// Rank 0: water, IAPWS-95 ideal-gas part (Wagner & Pruss 2002), T_r = 1 K.
// Rank 18: R134a, ideal-gas part of Span & Wagner's short form, T_r = 374.18 K.
//
// The other ranks hold no term until their published coefficients are entered
// (term counts n / m of the power terms, for that data: 1: 4/1, 2: 4/1, 3: 5/1,
// 4: 5/1, 5: 5/1, 6: 5/1, 7: 4/1, 8: 5/1, 9: 3/1, 10: 4/1, 11: 4/1, 12: 10/6,
// 13: 8/7, 14: 8/7, 15: 8/7, 16: 4/1, 17: 6/1, 19: 3/3, 20: 3/3, 21: 1/1,
// 22: 3/3, 23: 4/4, 24: 17/17 with exponents -7 .. -1, 0, 0.5 .. 4 by halves, 5,
// 25: 5/5, 26: 4/4, 27: 8/7, 28: 8/7, 29: 3/3, 30: 4/1, 31: 1/1, 32: 4/1).
// Until then such a rank answers as an empty one: cv = -R_gp / M x 1000 and
// enthalpy 0. Ranks 33 to 42 are empty by design.
#include "ideal_gas_cp.h"

namespace tpf {

const IdealGasRank kIdealGasRanks[TPF_IDEAL_GAS_RANKS] = {
    // 0: water
    {6,
     1,
     {4.00632, 0.012436, 0.97315, 1.2795, 0.96956, 0.24873},
     {0.0, 833.0, 2289.0, 5009.0, 5982.0, 17800.0},
     1.0,
     8.31434},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},  // 1-17
    // 18: R134a
    {3, 3, {-0.629789, 7.292937, 5.154411}, {0.0, 0.5, 0.75}, 374.18, 8.314471},
    // 19-42: no term
};

}  // namespace tpf
