// Cost of one saturated state by temperature through the front end
// (tpf_sat3_t_), per call, for a fluid of each saturation engine: the
// temperatures cycle through 101 values spread evenly over a range, either
// the first 20 K above the triple point (or a blend's first table row),
// where the liquid is stiffest, or the whole range up to 0.95 Tc. Argument 0
// is the property slot, argument 1 the range (0: first 20 K, 1: whole).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "quiet_run.h"
#include "tpf/property_columns.h"
#include "tpf/registry.h"
#include "tpf/tpf_core.h"

namespace {

std::vector<double> Temperatures(int slot, bool whole) {
  const TpfPropertyTable &t = *tpf_get_first_props_();
  const double Tmin = tpf::TriplePoint(t, slot).T;
  const double Tmax = whole ? 0.95 * tpf::CriticalPoint(t, slot).T : Tmin + 20.0;
  std::vector<double> T;
  for (int i = 0; i <= 100; ++i) T.push_back(Tmin + (Tmax - Tmin) * (0.001 + 0.998 * i / 100.0));
  return T;
}

void BM_SaturationByTemperature(benchmark::State &state) {
  qorbench::QuietRun run;
  int unused = 0;
  tpf_props_init_(&unused);
  const int slot = static_cast<int>(state.range(0));
  int slotPlusOne = slot + 1, declared = 1, useCharge = 1, initType = 1, lib = 0;
  double charge = 0.0, T0 = 300.0;
  const int fluid =
      tpf_load_init2_(&slotPlusOne, &declared, &charge, &T0, &useCharge, &initType, &lib);
  const std::vector<double> T = Temperatures(slot, state.range(1) != 0);
  std::size_t i = 0;
  for (auto _ : state) {
    double rho_v = 0.0, rho_l = 0.0, p = 0.0;
    tpf_sat3_t_(&T[i], &rho_v, &rho_l, &p, &fluid);
    benchmark::DoNotOptimize(p);
    i = i + 1 == T.size() ? 0 : i + 1;
  }
}

// Water (Helmholtz), propane (MBWR), propane (Helmholtz), Halon 1301
// (Peng-Robinson) and R410A (a Helmholtz blend).
BENCHMARK(BM_SaturationByTemperature)
    ->ArgNames({"slot", "whole"})
    ->ArgsProduct({{9, 8, 19, 32, 17}, {0, 1}});

}  // namespace
