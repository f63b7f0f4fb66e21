// The saturation curves of an engine rank that starts from a compiled table
// (MBWR, Peng-Robinson): the working points of one initialisation (the
// table's rows made consistent with the engine's equation, then the critical
// row) and the ten cubic splines built through them. The engines keep the
// spline ids in their own records; this file only builds and checks them.
#ifndef QOR_TPF_EOS_SATURATION_CURVES_H
#define QOR_TPF_EOS_SATURATION_CURVES_H

#include <vector>

namespace tpf::eos {

// The ten curves of a rank, in the order the engines keep their handles:
// x against y as named (P pressure, T temperature, rhom mean density, rhol and
// rhov the phase densities, drho the squared half difference of the two).
enum SaturationCurve {
  kPofT,
  kTofP,
  kRhomOfT,
  kRholOfT,
  kRhovOfT,
  kDrhoOfT,
  kRhomOfP,
  kRholOfP,
  kRhovOfP,
  kDrhoOfP,
  kSaturationCurves
};

// The points of one rank's curves: pressures (Pa), temperatures (K), mean
// densities, squared half differences, liquid and vapour densities (kg/m3).
// They live only during the initialisation; the splines copy them.
struct SaturationPoints {
  std::vector<double> P, T, mean, sqhalf, liquid, vapour;

  // count points of zero; an allocation failure calls MemoryError(routine),
  // which ends the run.
  SaturationPoints(int count, const char *routine);

  // Point i from its pressure, temperature and two phase densities; the mean
  // and the squared half difference follow from the densities.
  void Set(int i, double p, double t, double rhoLiquid, double rhoVapour);
};

// Builds the ten natural cubic splines through the first n points, continued
// linearly with their end slopes on both sides, and stores each id through
// handles[curve]. Then each of the six checked curves that could not be made
// (P(T), T(P), rhom(T), drho(T), rhom(P), drho(P)) is reported on the error
// stream after the spline service's own message; the phase-density curves are
// not checked. 0, or -1 when a checked curve failed.
int BuildSaturationCurves(int n, const double *P, const double *T, const double *mean,
                          const double *sqhalf, const double *liquid, const double *vapour,
                          int *const handles[kSaturationCurves]);

// A built-in rank whose curves could not be made ends the run:
// "\nFatal error in <routine>", "\nTerminating program.\n", status 1.
void SaturationCurvesFatal(const char *routine);

}  // namespace tpf::eos

#endif
