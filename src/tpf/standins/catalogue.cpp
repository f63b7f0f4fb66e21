// Stand-in owned by X1, the built-in fluid catalogue: init_prop_ with water
// (slot 9) only, until that issue replaces this file with the whole catalogue.
// Every other slot is left zero.
#include <cstring>

#include "tpf/property_table.h"
#include "tpf/registry.h"
#include "tpf/tpf_eos.h"

namespace {

constexpr int kWater = 9;

void Set(TpfPropertyTable &t, int column, double value) { tpf::Cell(t, column, kWater) = value; }

}  // namespace

extern "C" int init_prop_(void) {
  TpfPropertyTable *table = tpf_get_first_props_();
  if (table == nullptr) return 0;
  TpfPropertyTable &t = *table;
  std::memset(table, 0, sizeof(TpfPropertyTable));

  t.models[0][kWater] = {3, 0};  // Helmholtz rank 0
  t.models[1][kWater] = {9, 0};  // ideal-gas rank 0
  t.models[2][kWater] = {4, 0};  // polynomial viscosity
  t.models[3][kWater] = {5, 0};  // polynomial conductivity
  t.models[4][kWater] = {2, 3};  // surface-tension correlation

  const double M = 18.01528, R = 8.314472;
  const double Tc = 647.096, pc = 22064, rhoc = 17.87371609;
  const double omega = 0.0;
  Set(t, 5, M);
  Set(t, 6, M);
  Set(t, 7, R);
  Set(t, 8, R / M * 1000);
  Set(t, 9, R);
  Set(t, 10, omega);
  Set(t, 13, 0.0 / M);
  Set(t, 15, 0.0);
  const double Rs = tpf::Cell(t, 8, kWater);
  Set(t, 11, Rs * 0.45724 * Rs * Tc * Tc / (pc * 1000));
  Set(t, 12, Rs * 0.0778 * Tc / (pc * 1000));
  Set(t, 14, omega * 1.54226 + 0.37464 + omega * omega * (-0.26992));
  Set(t, 16, 273.16);
  Set(t, 17, 0.61166);
  Set(t, 18, 55.497);
  Set(t, 19, Tc);
  Set(t, 20, pc);
  Set(t, 21, rhoc);
  Set(t, 22, 647.096);
  Set(t, 23, 17.87371609);
  Set(t, 24, 1.0 / (tpf::Cell(t, 23, kWater) * M));

  t.nc[kWater] = 1;
  t.constituants[kWater][0] = kWater;
  t.constituants[kWater][1] = -1;
  t.constituants[kWater][2] = -1;
  t.composition[kWater][0] = 1.0;
  t.transport[kWater] = {kWater, kWater};

  Set(t, 31, 1000000);  // equation of state: pmax (kPa), Tmin, Tmax (K), rho max (mol/dm3)
  Set(t, 32, 273.16);
  Set(t, 33, 1350);
  Set(t, 34, 73.96);
  Set(t, 37, 1350);  // viscosity Tmax (K)
  Set(t, 43, 0.2641);
  Set(t, 44, 809.1);
  Set(t, 45, 647.09);
  const double lamcrit[7] = {0.63, 1.239, 1.03, 1.94e-10, 0.0496, 2000000000, 970.644};
  for (int k = 0; k < 4; ++k) Set(t, 46 + k, lamcrit[k]);
  Set(t, 50, 1.0 / lamcrit[4]);
  Set(t, 51, lamcrit[5]);
  Set(t, 52, lamcrit[6]);
  Set(t, 53, tpf::Cell(t, 46, kWater) / tpf::Cell(t, 47, kWater));

  const double boilV[6] = {150000, 25580, 0.8, 0.1, 0.76, 0.72};
  const double boilH[4] = {0.8, 0.13, 0.66, 1.0037};
  std::memcpy(t.coeff_boil_v[kWater], boilV, sizeof boilV);
  std::memcpy(t.coeff_boil_h[kWater], boilH, sizeof boilH);
  return 0;
}
