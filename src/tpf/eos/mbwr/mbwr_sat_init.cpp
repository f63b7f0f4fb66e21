// Saturation curves of an MBWR rank. A built-in rank starts from its compiled
// table: every row is refined by the equal-area rule on the rank's own
// equation (the table's pressures never enter, only its volumes as a start),
// a row the refinement leaves off phase equilibrium (a stiff liquid near the
// triple point) is found from the pressure side, the critical row is
// appended, and the ten splines are built. A user rank
// brings its coefficients and its saturation rows in two files; its rows are
// taken as given.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "mbwr_module.h"
#include "mbwr_saturation.h"
#include "runtime/qorutils.h"
#include "tpf/eos/saturation_curves.h"
#include "tpf/eos/saturation_iterations.h"
#include "tables/table_files.h"
#include "tpf/property_columns.h"
#include "tpf/registry.h"
#include "tpf/tpf_eos.h"

namespace {

using tpf::eos::SaturationPoints;

// A vapour iterate that turns negative continues from 0.001 kg/m3.
constexpr double kRestartVapourVolume = 1.0 / 0.001;

constexpr int kUserCoefficientRows = tpf::mbwr::kCoefficients / 2;

// Where the ten curves of a rank are kept, in the order they are built.
using CurveHandles = int *const[tpf::eos::kSaturationCurves];

// Malloc'ed arrays handed over by the table readers.
struct Freed {
  void operator()(double *p) const { std::free(p); }
};
using ReaderArray = std::unique_ptr<double, Freed>;

// The first 16 pairs of the coefficient file are b1 b2, b3 b4, ... b31 b32;
// further rows are ignored, coefficients the file does not reach keep their
// values. False after the message when the file cannot be read.
bool ReadUserCoefficients(const char *path, int rank) {
  int n = -1;
  double *x = nullptr;
  double *y = nullptr;
  rtable1d_(path != nullptr ? path : "", &n, &x, &y);
  const ReaderArray xs(x), ys(y);
  if (n < 0) {
    qorfprintf(stderr, "\nUnable to read user TPF MBWR coefficients.\n");
    return false;
  }
  tpf::mbwr::CoefficientRow &b = tpf::mbwr::G2[rank];
  for (int k = 0; k < std::min(n, kUserCoefficientRows); ++k) {
    b[2 * k] = x[k];
    b[2 * k + 1] = y[k];
  }
  return true;
}

}  // namespace

extern "C" {

void mbwr_refine_sat_init_(double T, double *rho_v, double *rho_l, double *p, int rank, int slot) {
  double vapour = 1.0 / *rho_v;
  double liquid = 1.0 / *rho_l;
  tpf::eos::RefineTableRow(
      vapour, liquid,
      [&](double v) {
        double rho = 1.0 / v;
        return tpf::eos::PhaseArea{mbwrx_pressure_(&rho, &T, &rank, &slot),
                                   mbwrx_dpdv_(&rho, &T, &rank, &slot),
                                   mbwrx_intpdv_(&rho, &T, &rank, &slot)};
      },
      {.restartVapour = kRestartVapourVolume});
  *rho_v = 1.0 / vapour;
  *rho_l = 1.0 / liquid;
  const double p_l = mbwrx_pressure_(rho_l, &T, &rank, &slot);
  *p = p_l;
  // Near a triple point the liquid is so stiff that its pressure moves by
  // per mille from one representable volume to the next, and the refinement
  // can end on two phases at one pressure up to 3.6 % from saturation
  // (propane at 85.8 K). A row that is not at phase equilibrium there is
  // found again from the pressure side, as saturation by temperature finds
  // it, so that the curves read by pressure hold the equilibrium pressure and
  // densities; a row at equilibrium keeps the liquid's pressure.
  const double p_v = mbwrx_pressure_(rho_v, &T, &rank, &slot);
  if (tpf::eos::PassReachedEquilibrium(
          p_v, p_l, vapour, liquid,
          [&] {
            return mbwrx_intpdv_(rho_v, &T, &rank, &slot) -
                   mbwrx_intpdv_(rho_l, &T, &rank, &slot);
          },
          [&] { return mbwrx_dpdv_(rho_l, &T, &rank, &slot); }))
    return;
  const tpf::mbwr::Isotherm iso(rank, slot, T);
  double pressure = tpf::eos::PressureSideStart(p_v, p_l);
  double rv = *rho_v, rl = *rho_l;
  if (tpf::eos::PressureSideSaturation(iso, T, pressure, rv, rl, [&](double a, double b) {
        return iso.IntPdv(a) - iso.IntPdv(b);
      })) {
    *p = pressure;
    *rho_v = rv;
    *rho_l = rl;
  }
}

int mbwrx_common_init_(int rank, int n, double *P, double *T, double *rho_mean, double *drho2,
                       double *rho_l, double *rho_v) {
  TPF_mbwr &r = tpf::mbwr::Record();
  CurveHandles handles = {
      &r.spl_p_t[rank],    &r.spl_t_p[rank],    &r.spl_rhom_t[rank], &r.spl_rhol_t[rank],
      &r.spl_rhov_t[rank], &r.spl_drho_t[rank], &r.spl_rhom_p[rank], &r.spl_rhol_p[rank],
      &r.spl_rhov_p[rank], &r.spl_drho_p[rank]};
  return tpf::eos::BuildSaturationCurves(n, P, T, rho_mean, drho2, rho_l, rho_v, handles);
}

void mbwrx_init_(const int *rank_, const int *slot_) {
  const int rank = *rank_;
  const int slot = *slot_;
  if (rank < 0 || rank >= tpf::mbwr::kBuiltInRanks) return;  // user ranks load their own
  tpf::mbwr::ActivateRank(rank);

  int n = 0;
  const double *temperatures = nullptr;
  const double *table = nullptr;
  mbwr_sat_data_(&rank, &n, &temperatures, &table);

  int status = 0;
  {
    SaturationPoints s(n + 1, "mbwrx_init");
    for (int i = 0; i < n; ++i) {
      const double *row = table + 3 * i;  // {p, v_l, v_v}
      double p = row[0];
      double rhoL = 1.0 / row[1];
      double rhoV = 1.0 / row[2];
      mbwr_refine_sat_init_(temperatures[i], &rhoV, &rhoL, &p, rank, slot);
      s.Set(i, p, temperatures[i], rhoL, rhoV);
    }
    const double *c = tpf::mbwr::Pc2[rank];  // {T K, p kPa, rho mol/dm3}
    const double rhoc = tpf::MolarMassEos(*tpf::PropertyTable(), slot) * c[2];
    s.Set(n, c[1] * 1000.0, c[0], rhoc, rhoc);
    status = mbwrx_common_init_(rank, n + 1, s.P.data(), s.T.data(), s.mean.data(),
                                s.sqhalf.data(), s.liquid.data(), s.vapour.data());
  }  // the working arrays go here, on the failing path too
  if (status == -1) tpf::eos::SaturationCurvesFatal("mbwrx_init");
}

int mbwrx_user_init_(const int *rank_, const void * /*unused*/, const double *M,
                     const double *gamma, const void *, const void *, const void *,
                     const double *Tc, const double *pc, const double *rhoc, const void *,
                     const void *, const void *, const char *coefficientFile,
                     const char *saturationFile) {
  const int rank = *rank_;
  if (*gamma == 0.0) {
    qorfprintf(stderr, "\nGamma can not be equal to 0.\n");
    qorfprintf(stderr, "\nUnable to initialize user TPF MBWR.\n");
    return -1;
  }
  // The tables hold ten user rows; anything else would write over a built-in
  // fluid's coefficients or outside the tables.
  if (rank < tpf::mbwr::kFirstUserRank || rank >= tpf::mbwr::kRanks) {
    qorfprintf(stderr, "\nUser TPF MBWR rank %d is not one of the user ranks %d to %d.\n", rank,
               tpf::mbwr::kFirstUserRank, tpf::mbwr::kRanks - 1);
    qorfprintf(stderr, "\nUnable to initialize user TPF MBWR.\n");
    return -1;
  }
  if (!(*M > 0.0)) {
    qorfprintf(stderr, "\nThe molar mass of a user TPF MBWR fluid must be positive.\n");
    qorfprintf(stderr, "\nUnable to initialize user TPF MBWR.\n");
    return -1;
  }
  const double reducing = *gamma / *M;  // mol/dm3
  tpf::mbwr::eps2[rank] = reducing * reducing;
  tpf::mbwr::ActivateRank(rank);

  if (!ReadUserCoefficients(coefficientFile, rank)) return -1;

  int rows = -1;
  int columns = -1;
  double *data = nullptr;
  const int read =
      tpf_rtablexy_(saturationFile != nullptr ? saturationFile : "", &rows, &columns, &data);
  const ReaderArray matrix(data);
  if (read == 0 || rows < 0) {
    qorfprintf(stderr, "\nUnable to read user TPF MBWR saturation data.\n");
    return -1;
  }
  if (columns < 4) {
    qorfprintf(stderr, "\nUser TPF MBWR saturation data file must contain at least 4 columns.\n");
    return -1;
  }

  // A volume that is not positive would make an infinite or negative density
  // knot and spoil every curve through it.
  for (int i = 2 * rows; i < 4 * rows; ++i) {
    if (!(data[i] > 0.0) || !std::isfinite(data[i])) {
      qorfprintf(stderr,
                 "\nUser TPF MBWR saturation data: the specific volumes of row %d must be "
                 "positive.\n",
                 1 + i % rows);
      return -1;
    }
  }

  int status = 0;
  {
    // Columns one after another: T, p, v_l, v_v.
    const double *T = data;
    const double *p = data + rows;
    const double *vl = data + 2 * rows;
    const double *vv = data + 3 * rows;
    SaturationPoints s(rows + 1, "mbwrx_user_init");
    for (int i = 0; i < rows; ++i) s.Set(i, p[i], T[i], 1.0 / vl[i], 1.0 / vv[i]);
    const double rho = *M * *rhoc;
    s.Set(rows, *pc * 1000.0, *Tc, rho, rho);
    status = mbwrx_common_init_(rank, rows + 1, s.P.data(), s.T.data(), s.mean.data(),
                                s.sqhalf.data(), s.liquid.data(), s.vapour.data());
  }
  if (status == -1) {
    qorfprintf(stderr, "\nFatal error in mbwrx_user_init");
    return -1;
  }
  return 0;
}

}  // extern "C"
