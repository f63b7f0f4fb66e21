// The bend: a friction pipe whose singular loss in both directions is the
// bend coefficient A1 B1 of Idel'cik's tables (A1 of the bend angle, B1 of the
// relative radius R/Dh), interpolated linearly.
#include <cmath>
#include <cstdio>
#include <iterator>
#include <numbers>

#include "tpf/flow/pipe_flow.h"
#include "runtime/at_end.h"
#include "runtime/messages.h"
#include "tables/spline_services.h"
#include "tpf/tpf_core.h"

namespace {

constexpr double kTabDelta[] = {0, 20, 30, 45, 60, 75, 90, 110, 130, 150, 180};
constexpr double kTabA1[] = {0, 0.31, 0.45, 0.6, 0.78, 0.9, 1.0, 1.13, 1.2, 1.28, 1.4};
constexpr double kTabRdh[] = {0.5, 0.6, 0.7, 0.8, 0.9, 1.0,  1.25, 1.5,  2.0,  4.0, 6.0,
                              8.0, 10.0, 15.0, 20.0, 25.0, 30.0, 35.0, 40.0, 45.0, 50.0};
constexpr double kTabB1[] = {1.18, 0.77, 0.51, 0.37, 0.28, 0.21, 0.19, 0.17, 0.15, 0.11, 0.09,
                             0.07, 0.07, 0.06, 0.05, 0.05, 0.04, 0.04, 0.03, 0.03, 0.03};
static_assert(std::size(kTabDelta) == std::size(kTabA1));
static_assert(std::size(kTabRdh) == std::size(kTabB1));

// Spline ids of the two tables, -1 until built in a run; the splines go with
// the spline store at the end of the run, so the ids are reset with them.
int ind_A1 = -1;
int ind_B1 = -1;

// A linear spline through a table, extended linearly past both ends.
template <size_t N>
int TableSpline(const double (&x)[N], const double (&y)[N]) {
  const int n = static_cast<int>(N), extend = 1;
  return lsplinit_(&n, x, y, &extend, &extend);
}

bool BuildTables() {
  if (ind_A1 == -1) ind_A1 = TableSpline(kTabDelta, kTabA1);
  if (ind_B1 == -1) ind_B1 = TableSpline(kTabRdh, kTabB1);
  QorResetIntAtEnd(&ind_A1, -1);
  QorResetIntAtEnd(&ind_B1, -1);
  QorInstallAtEnd(&ReInitA1B1, 0);
  return ind_A1 != -1 && ind_B1 != -1;
}

}  // namespace

extern "C" {

void ReInitA1B1(int /*status*/, int /*argument*/) {
  ind_A1 = -1;
  ind_B1 = -1;
}

// A failed table set-up gives no loss and is tried again at the next call.
double geta1b1_(const double *angle, const double *R, const double *D, double *A1, double *B1) {
  if ((ind_A1 == -1 || ind_B1 == -1) && !BuildTables()) {
    qorfprintf(stderr, "\ngeta1b1 error: unable to initialize Idel'cik data.");
    *A1 = *B1 = 0.0;
    return 0.0;
  }
  const int noHold = 0;
  const double degrees = *angle * 180.0 / std::numbers::pi;
  const double relative_radius = *R / *D;
  *A1 = getlspl_(&ind_A1, &degrees, &noHold);
  *B1 = getlspl_(&ind_B1, &relative_radius, &noHold);
  return *A1 * *B1;
}

double tpf_geta1b1_(const double *angle, const double *R, const double *D, double *A1,
                    double *B1) {
  return geta1b1_(angle, R, D, A1, B1);
}

void tpf_elbow2_(double *p1, double *p2, double *rho1, double *rho2, const int *c1,
                 const int *c2, const int *index, const int *accel, const double *A,
                 const double *L, const double *D, const double *angle, const double *R,
                 const double *eps, const double *gain, double *Re, double *m, double *H,
                 int *path) {
  flow_init_();
  const tpf::FlowEnds ends{p1, p2, rho1, rho2, c1, c2};
  if (tpf::FlowRecord()->first_call == 1) {
    TpfFlowPath &p = tpf::RegisterPipePath(ends, path, *gain, *eps / *D, "tpf_elbow2_");
    double A1 = 0.0, B1 = 0.0;
    const double K = tpf_geta1b1_(angle, R, D, &A1, &B1);
    p.zeta = p.zeta_12 = p.zeta_21 = K;
  }
  // The bend's own coefficient in both directions, whatever the path's type.
  const int bendLoss = 1;
  const tpf::PipeFlow r =
      tpf::SolvePipeFlow(ends, {*index, *accel, *A, *L, *D, *gain}, *path, bendLoss, false);
  *m = r.m;
  *H = r.H;
  *Re = r.Re;
}

void tpf_elbow_(double *p1, double *p2, double *rho1, double *rho2, const int *c1, const int *c2,
                const int *index, const int *accel, const double *A, const double *L,
                const double *D, const double *angle, const double *R, const double *eps,
                const double *gain, double *Re, double *m, double *H, int *path) {
  const int accel2 = *accel + 1;
  tpf_elbow2_(p1, p2, rho1, rho2, c1, c2, index, &accel2, A, L, D, angle, R, eps, gain, Re, m, H,
              path);
}

}  // extern "C"
