// The compiled saturation table of a fluid's equation-of-state rank, as rows
// of temperature, bubble and dew pressures (equal for a pure fluid) and
// saturated volumes, whichever engine holds it; empty for an engine without
// one. The reference the saturation tests compare the run-time states with.
#ifndef QOR_TEST_TPF_SATURATION_ROWS_H
#define QOR_TEST_TPF_SATURATION_ROWS_H

#include <vector>

#include "tpf/property_columns.h"
#include "tpf/tpf_eos.h"

namespace qortest {

struct SaturationRow {
  double T, bubble, dew, v_l, v_v;
};

inline std::vector<SaturationRow> CompiledRows(const TpfModelPair &eos) {
  std::vector<SaturationRow> rows;
  int n = 0;
  if (eos.code == tpf::code::kEosHelmholtz) {
    const HelmholtzSatData *t = nullptr;
    helmholtz_sat_data_(&eos.rank, &n, &t);
    for (int i = 0; i < n; ++i) rows.push_back({t[i][0], t[i][1], t[i][2], t[i][3], t[i][4]});
  } else if (eos.code == tpf::code::kEosMbwr) {
    const double *T = nullptr, *t = nullptr;
    mbwr_sat_data_(&eos.rank, &n, &T, &t);
    for (int i = 0; i < n; ++i)
      rows.push_back({T[i], t[3 * i], t[3 * i], t[3 * i + 1], t[3 * i + 2]});
  } else if (eos.code == tpf::code::kEosPengRobinson) {
    double T0 = 0, dT = 0;
    const double *t = nullptr;
    peng_robinson_sat_data_(&eos.rank, &n, &T0, &dT, &t);
    for (int i = 0; i < n; ++i)
      rows.push_back({T0 + i * dT, t[3 * i], t[3 * i], t[3 * i + 1], t[3 * i + 2]});
  }
  return rows;
}

}  // namespace qortest

#endif
