// The MBWR engine's coefficient and critical-point tables, by engine rank:
// ranks 0 to 13 are the built-in fluids, 14 to 23 user ranks whose rows stay
// zero until their loader writes them. The tables are process-wide and keep
// their values from one run to the next.
//
// Built-in ranks: 0 parahydrogen, 1 R134a, 2 CO2, 3 oxygen, 4 nitrogen,
// 5 methane, 6 helium, 7 R152a, 8 isobutane, 9 propane, 10 R236fa, 11 R123,
// 12 normal hydrogen (parahydrogen's equation with its own critical row),
// 13 xenon. Rows 0 and 2-12 are the published equations, generated from the
// coefficient files beside the sources (tools/fluidgen); xenon has no
// published row and stays zero, so a fluid on its slot cannot be used.
#include "mbwr_module.h"

namespace tpf::mbwr {
namespace {

// b1..b32 in bar, L, mol and K, by rank; ranks past the built-in ones stay
// zero for the user loader.
constexpr std::array<CoefficientRow, kRanks> kBuiltInRows = {
#include "tpf/eos/mbwr/data/tpf_mbwr_rows.inc"
};

// The square of the exponential term's reducing density, (mol/dm3)^2.
constexpr double kHydrogenEps2 = 243.9024394;

}  // namespace

std::array<CoefficientRow, kRanks> G2 = kBuiltInRows;

double eps2[kRanks] = {kHydrogenEps2, 25.30894864, 112.36,      178.5714286, 178.5714286,
                       103.0225,      302.725201,  31.0410551,  14.8996,     25,
                       13.147876,     12.93421524, kHydrogenEps2, 70.18528928};

double gamma2[kRanks] = {};
int val_error[kRanks] = {};

const double Pc2[kRanks][3] = {
    {32.93800146, 1283.787798, 15.55600054},  // parahydrogen
    {374.179, 4056, 5.0308},                  // R134a
    {304.21, 7384.325, 10.6},                 // CO2
    {154.5830188, 5042.61775, 13.6291081},    // oxygen
    {126.2000094, 3399.959953, 11.2099959},   // nitrogen
    {190.5300001, 4597.970002, 10.14999999},  // methane
    {5.20141293, 227.4595952, 17.39896395},   // helium
    {386.411, 4516.75, 5.571450001},          // R152a
    {407.8499999, 3639.999995, 3.859999984},  // isobutane
    {369.8500005, 4247.660023, 5.000000015},  // propane
    {398.07, 3200, 3.626},                    // R236fa
    {456.831, 3661.8, 3.596417},              // R123
    {33.19, 1315, 14.94},                     // normal hydrogen
    {289.74, 5924.4, 11},                     // xenon
};

void ActivateRank(int rank) {
  if (rank < 0 || rank >= kRanks) return;
  gamma2[rank] = -1.0 / eps2[rank];
  val_error[rank] = 1;
}

}  // namespace tpf::mbwr
