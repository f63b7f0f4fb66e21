/* The hydrogen conductivity engine's record: the spline ids of the compiled
 * tables A and B (W/(m K) against T). Internal to the library; the entry
 * points are declared in tpf_transport.h. */
#ifndef QOR_TPF_HYDROGEN_TRANSPORT_H
#define QOR_TPF_HYDROGEN_TRANSPORT_H

#include "tpf/tpf_transport.h"

#ifdef __cplusplus
extern "C" {
#endif

struct TPF_speclam {
  int spline[2]; /* table A, table B; 0 until spec_lam_init_ of the run */
};

#ifdef __cplusplus
}

namespace tpf::hydrogen {
/* The ranks the hydrogen correlations define: 0 parahydrogen, 1 normal
 * hydrogen. Every function gives 0.0 for any other rank. */
inline bool Defined(int rank) { return rank == 0 || rank == 1; }
/* The molar mass of the correlations, g/mol, and the one of their excess
 * viscosity, which converts back to g/cm3 with it. */
inline constexpr double kMolarMass = 2.01594;
inline constexpr double kExcessMolarMass = 2.0159;
/* The dilute series 100 T^(5/3) sum_k c_k T^(-k/3) of both dilute terms. */
double DiluteSeries(double T, const double (&c)[9]);
}  // namespace tpf::hydrogen

#endif
#endif
