// Younglove ideal-gas heat capacity. cp0 / F is a sum of powers of T from -3
// to 3 and one Planck-Einstein term; u and s are its closed-form integrals in
// T and in ln T. The gas constant subtracted is the correlations' fixed
// 8.31434 J/(mol K), not the slot's.
#include "ideal_gas_younglove.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "runtime/messages.h"
#include "tables/spline_services.h"
#include "tpf/module_record.h"
#include "tpf/property_table.h"
#include "tpf/registry.h"
#include "tpf/user_files.h"

namespace {

constexpr double kYoungloveR = 8.31434;  // J/(mol K)
constexpr int kMolarMassColumn = 6;      // molar mass of the ideal-gas and transport engines

tpf::ModuleSlot gYoung2{"TPF_young2"};

// G1 to G11 per rank; user ranks are process-wide once loaded.
double gCoefficients[TPF_YOUNG_RANKS][TPF_YOUNG_COEFFICIENTS] = {
    {-4981.998537119, 230.2477799952, -3.455653235107, 3.521876773671, -4.354202160244e-05,
     1.346353450132e-08, 1.620598259591e-11, 1.031468515726, 2239.18105, 0, 0},
    {-1804475.0507, 77426.666393, -1324.1658754, 15.438149595, -0.051479005257, 0.00010809172196,
     -6.5501783437e-08, -6.7490056171, 3000.0, 0, 0},
    {-735.2104011573, 34.2239980412, -0.5576482845676, 3.504042283088, -1.73390185081e-05,
     1.746508497665e-08, -3.568920335443e-12, 1.005387228088, 3353.4061, 0, 0},
    {17027919.006, -472697.24737, 4730.1406581, -17.231723278, 0.058491344291, 8.9440351886e-06,
     -1.8274599197e-08, -19.283021962, 3000.0, 0, 0},
    {0, 0, 0, 27.89465, 0.09134686, 0.0002079961, -2.317613e-07, 0, 1.0, 0, 0},
    {3125245.0099, -114152.53638, 1497.165072, -5.4041204338, 0.039215452897, -2.1738913926e-05,
     4.8274541303e-09, 3.1907016349, 1500.0, 0, 0},
};

// The factor that multiplies each rank's sum: rank 4's coefficients give cp0
// in J/(mol K) directly.
double gFactor[TPF_YOUNG_RANKS] = {kYoungloveR, kYoungloveR, kYoungloveR,
                                   kYoungloveR, 1.0,         kYoungloveR};

struct Rank {
  const double *g;  // G1 .. G11
  double factor;
  double molarMass;  // kg/kmol
};

Rank RankOf(int rank, int slot) {
  const TpfPropertyTable *table = tpf::PropertyTable();
  return {gCoefficients[rank], gFactor[rank], tpf::Cell(*table, kMolarMassColumn, slot)};
}

}  // namespace

extern "C" TPF_young2 *InitGlobalTPFYoung2(void) {
  TPF_young2 *r =
      tpf::CreateModuleRecord<TPF_young2, gYoung2, &FreeTPF_YOUNG2>("InitGlobalTPFYoung2");
  r->user_count = 0;
  return r;
}

extern "C" void FreeTPF_YOUNG2(int /*status*/, TPF_young2 *r) {
  tpf::EndOfRunReached(gYoung2);
  if (r != nullptr) r->user_count = 0;
}

extern "C" int start_young2_(void) {
  int registration = 0;
  tpf::StartModule<TPF_young2, gYoung2, &InitGlobalTPFYoung2, &FreeTPF_YOUNG2>(&registration);
  return registration;
}

extern "C" double young_cv_(const double *T, const int *rank, const int *slot) {
  const Rank r = RankOf(*rank, *slot);
  const double *g = r.g;
  const double t = *T;
  const double u = g[8] / t;
  const double eu = std::exp(u);
  const double cp = g[0] / (t * t * t) + g[1] / (t * t) + g[2] / t + g[3] + g[4] * t +
                    g[5] * t * t + g[6] * t * t * t + g[7] * u * u * eu / ((eu - 1) * (eu - 1));
  return (r.factor * cp - kYoungloveR) / r.molarMass * 1000.0;
}

extern "C" double young_u_(const double *T, const int *rank, const int *slot) {
  const Rank r = RankOf(*rank, *slot);
  const double *g = r.g;
  const double t = *T;
  const double u = g[8] / t;
  const double h = g[9] + g[7] * g[8] / (std::exp(u) - 1) - g[0] / (2 * t * t) - g[1] / t +
                   g[2] * std::log(t) + g[3] * t + g[4] * t * t / 2 + g[5] * t * t * t / 3 +
                   g[6] * t * t * t * t / 4;
  return (r.factor * h - kYoungloveR * t) / r.molarMass * 1000.0;
}

extern "C" double young_s_(const double *rho, const double *T, const int *rank, const int *slot) {
  const Rank r = RankOf(*rank, *slot);
  const double *g = r.g;
  const double t = *T;
  const double u = g[8] / t;
  const double emu = std::exp(-u);
  const double s = g[7] * (u / (1 - emu) - std::log(1 - emu) - u) - g[0] / (3 * t * t * t) -
                   g[1] / (2 * t * t) - g[2] / t + g[3] * std::log(t) + g[4] * t +
                   g[5] * t * t / 2 + g[6] * t * t * t / 3;
  const double idealPressure = *rho * kYoungloveR / r.molarMass * 1000.0 * t;
  return (r.factor * s - kYoungloveR * std::log(idealPressure)) / r.molarMass * 1000.0 + g[10];
}

extern "C" int young_add_user_fluid_(void) {
  TPF_young2 *r = tpf::ModuleRecord<TPF_young2>(gYoung2);
  if (r == nullptr)
    r = tpf::StartModule<TPF_young2, gYoung2, &InitGlobalTPFYoung2, &FreeTPF_YOUNG2>();
  const int c = r->user_count;
  if (c + TPF_YOUNG_FIRST_USER_RANK > TPF_YOUNG_RANKS - 1) {
    qorfprintf(stderr, "\nReaching the maximum number of TPF Young user fluids (%d).\n", c);
    return -1;
  }
  r->user_count = c + 1;
  return c + TPF_YOUNG_FIRST_USER_RANK;
}

extern "C" int young_user_init_(const int *rank, const double *factor, const void * /*unused*/,
                                const char *file) {
  // Only the user ranks take coefficients: anything else would write over a
  // built-in rank or outside the tables.
  if (*rank < TPF_YOUNG_FIRST_USER_RANK || *rank >= TPF_YOUNG_RANKS) {
    qorfprintf(stderr, "\nTPF Younglove user rank %d is outside %d to %d.\n", *rank,
               TPF_YOUNG_FIRST_USER_RANK, TPF_YOUNG_RANKS - 1);
    return -1;
  }
  // A longer file: the first eleven values are the coefficients.
  if (!tpf::ReadCoefficients(file, TPF_YOUNG_COEFFICIENTS, gCoefficients[*rank],
                             "\nUnable to read user TPF Younglove coefficients.\n"))
    return -1;
  gFactor[*rank] = *factor;
  return 0;
}
