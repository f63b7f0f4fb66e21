// Thermal conductivity of parahydrogen (rank 0) and normal hydrogen (rank 1):
// a low-temperature form (dilute, excess and critical terms, below 90 K) and
// a high-temperature form (table B plus excess and critical terms, above
// 70 K), blended linearly between 70 and 90 K. Also the stand-alone
// conductivity of hydrogen by specific volume.
#include "tpf_hydrogen_transport.h"

#include <cmath>
#include <cstdio>

#include "runtime/exit.h"
#include "runtime/messages.h"
#include "tables/spline_services.h"
#include "tpf/module_record.h"

namespace {

using tpf::hydrogen::Defined;

constexpr int kPoints = 35;  // T = 70, 80, ..., 410 K
constexpr double kTableA[kPoints] = {
    0.0505, 0.0568, 0.0632, 0.0695, 0.0763, 0.0829, 0.0896, 0.0962, 0.1026, 0.1092, 0.1157, 0.122,
    0.1282, 0.1342, 0.1401, 0.1458, 0.1514, 0.1569, 0.1622, 0.1674, 0.1725, 0.1774, 0.1823, 0.187,
    0.1917, 0.1962, 0.2012, 0.2061, 0.211,  0.2158, 0.2203, 0.225,  0.2295, 0.234,  0.238};
constexpr double kTableB[kPoints] = {
    0.0529, 0.0617, 0.0714, 0.0816, 0.0924, 0.1028, 0.1125, 0.1213, 0.1294, 0.1365, 0.1427, 0.1482,
    0.153,  0.1574, 0.1614, 0.1651, 0.1687, 0.1723, 0.1758, 0.1793, 0.1828, 0.1863, 0.1899, 0.1935,
    0.1972, 0.201,  0.2048, 0.2088, 0.2129, 0.2169, 0.2208, 0.2249, 0.229,  0.233,  0.237};

tpf::ModuleSlot gSpeclam{"TPF_speclam"};

// The splines were built in the run in progress. A record id of 0 is also
// the id of the first spline of a run, so an id alone cannot tell; the mark
// lives beside the record so that the record keeps its layout.
bool gSplinesBuilt = false;

void ClearRecord(TPF_speclam *r) {
  r->spline[0] = r->spline[1] = 0;
  gSplinesBuilt = false;
}

// Natural cubic spline over the table's temperatures, continued linearly
// with its end slopes.
int TableSpline(const double *values) {
  double T[kPoints];
  for (int i = 0; i < kPoints; ++i) T[i] = 70.0 + 10.0 * i;
  int count = kPoints;
  const int natural = 1, linear = 1;
  const double unused = 0.0;
  return splinit_(&count, T, values, &natural, &unused, &natural, &unused, &linear, &linear);
}

constexpr double kDilutePara[9] = {-0.06700700939493, 1.335625725585, -10.16429439989,
                                   32.9954994538,     -4.946317819761, -293.6280009103,
                                   911.5082518407,    -1182.164836398, 587.8519061667};
constexpr double kDiluteNormal[9] = {-0.004151329567713, 0.1862174225555, -3.496015882144,
                                     35.82606387927,     -218.0476742603, 810.7962151418,
                                     -1804.414920315,    2205.896464748,  -1138.916031293};

}  // namespace

namespace tpf::hydrogen {

double DiluteSeries(double T, const double (&c)[9]) {
  const double y = 1.0 / std::cbrt(T);
  double sum = 0.0;
  for (int k = 8; k >= 0; --k) sum = sum * y + c[k];
  return 100.0 * std::pow(T, 5.0 / 3.0) * sum;
}

}  // namespace tpf::hydrogen

extern "C" {

TPF_speclam *InitGlobalTPFSpeclam(void) {
  TPF_speclam *r =
      tpf::CreateModuleRecord<TPF_speclam, gSpeclam, &FreeTPF_SPECLAM>("InitGlobalTPFSpeclam");
  ClearRecord(r);
  return r;
}

// The end of a run: the ids return to 0 and nothing counts as built; the
// splines belong to the spline store, which releases them.
void FreeTPF_SPECLAM(int /*status*/, TPF_speclam *r) {
  tpf::EndOfRunReached(gSpeclam);
  if (r != nullptr) ClearRecord(r);
}

TPF_speclam *start_speclam_(void) {
  return tpf::StartModule<TPF_speclam, gSpeclam, &InitGlobalTPFSpeclam, &FreeTPF_SPECLAM>();
}

// Table A is built as well although the conductivity reads table B only.
void spec_lam_init_(const int *rank) {
  if (!Defined(*rank)) return;
  TPF_speclam *r = start_speclam_();
  r->spline[0] = TableSpline(kTableA);
  r->spline[1] = TableSpline(kTableB);
  if (r->spline[0] < 0 || r->spline[1] < 0) {
    qorfprintf(stderr, "\nUnable to initialize parahydrogen fluid data.");
    qorfprintf(stderr, "\nTerminating the program.");
    QorExit(1);
  }
  gSplinesBuilt = true;
}

// mW/(m K).
double dil_thc_(const double *T, const int *rank) {
  if (!Defined(*rank)) return 0.0;
  return tpf::hydrogen::DiluteSeries(*T, *rank == 0 ? kDilutePara : kDiluteNormal);
}

// W/(m K). Below 80 K the density enters through rho_m^((rho_m - 15.556)/15.556).
double excsh2_(const double *T, const double *rho_m, const int *rank) {
  if (!Defined(*rank)) return 0.0;
  if (*T > 80.0) return rexces_(T, rho_m, rank);
  const double r = *rho_m, t = *T;
  const double E0 = -14.43670778633 + 7.750113657427 / t;
  const double X = std::pow(r, (r - 15.556) / 15.556);
  const double D = E0 + std::pow(r, 0.1) * (10.15887358687 - 37.76977405391 / std::pow(t, 1.5)) +
                   X * (0.00049517952436514 + 0.007015931751234 / t - 0.3043737455575 / (t * t));
  return D < 3000.0 ? 0.1 * (std::exp(D) - std::exp(E0)) : 0.0;
}

// W/(m K); the temperature coefficient is a tenth of the high-temperature one.
double rexces_(const double *T, const double *rho_m, const int *rank) {
  if (!Defined(*rank)) return 0.0;
  return (std::exp(2.1 * std::pow(*rho_m, 0.36)) - 1.0) * (3.8611e-5 + 1.0664e-8 * *T) +
         0.0015843 * *rho_m;
}

// mW/(m K), never negative.
double rcrit_(const double *T, const double *rho_m, const int *rank) {
  if (!Defined(*rank)) return 0.0;
  const double dT = std::fabs(*T - 32.938);
  const double X = 0.138 * (*rho_m - 15.556 - 0.008229 * std::pow(dT, 1.5));
  const double value = (6.35363 - 0.05863 * *T) / std::exp(X * X);
  return value < 0.0 ? 0.0 : value;
}

// W/(m K), between 77 K and 108.35658 K only.
double crith2_(const double *T, const double *rho_m, const int *rank) {
  if (!Defined(*rank)) return 0.0;
  if (*T <= 77.0 || *T >= 108.35658) return 0.0;
  const double X = 0.138 * (*rho_m - 15.556 + 0.008229 * std::pow(*T - 32.938, 1.5));
  return (0.00635363 - 5.863e-5 * *T) / std::exp(X * X);
}

// W/(m K): table B (a straight line above 410 K), excess and critical terms.
// The same for both ranks.
double rtherm_(const double *T, const double *rho_m, const int *rank) {
  if (!Defined(*rank)) return 0.0;
  double lambdaB = 0.0;
  if (*T < 410.0) {
    if (!gSplinesBuilt) {
      qorfprintf(stderr,
                 "\nNo hydrogen conductivity splines: spec_lam_init_ was not called in this run.\n");
      QorExit(1);
    }
    lambdaB = getspl_(&start_speclam_()->spline[1], T);
  } else {
    lambdaB = 0.237 + 0.0004 * (*T - 410.0);
  }
  const double excess =
      (std::exp(2.1 * std::pow(*rho_m, 0.36)) - 1.0) * (3.861103193e-5 + 1.066433014e-7 * *T) +
      0.001584312604 * *rho_m;
  return excess + lambdaB + crith2_(T, rho_m, rank);
}

double spec_lam_(const double *T, const double *rho, const int *rank) {
  if (!Defined(*rank)) return 0.0;
  const double rho_m = *rho / tpf::hydrogen::kMolarMass;
  double low = 0.0;
  if (*T <= 90.0) {
    low = (dil_thc_(T, rank) + 1000.0 * excsh2_(T, &rho_m, rank) + rcrit_(T, &rho_m, rank)) / 1000.0;
    if (*T < 70.0) return low;
  }
  const double high = rtherm_(T, &rho_m, rank);
  if (*T > 90.0) return high;
  const double w = (*T - 70.0) / 20.0;
  return (1.0 - w) * low + w * high;
}

// W/(m K) from the specific volume v (m3/kg): a low form below 150 K, a high
// form above 250 K, blended linearly between.
double H2_lam_(const double *v, const double *T) {
  const double t = *T;
  const double g = 0.001 / *v;  // g/cm3
  const double delta = g / 0.03143;
  const double s = 0.1 * t - 17.0;
  const double low =
      std::exp(g * ((32.088694 - 910.140989 / (t - 9.0)) * g +
                    0.98853111 * (39.6 - 2.0 * std::sqrt(std::fabs(248.0 - s * s))))) *
      0.001 * (0.0583629089 + 0.00430131695 * t + 4.4964625e-5 * t * t - 1.36311512e-7 * t * t * t);
  // At zero density log10 0 = -inf: the power term vanishes.
  const double high =
      4.184 *
          std::pow(10.0, 0.74612 * std::pow(delta, 3.85) / (std::pow(delta, 2.85) + 20.0) +
                             std::log10(delta) - 7.0) /
          0.00252512 +
      3.383e-5 * std::pow(t, 0.72872);
  double lambda = 0.0;
  if (t < 150.0) {
    lambda = low;
  } else if (t > 250.0) {
    lambda = high;
  } else {
    const double w = 0.01 * (t - 150.0);
    lambda = w * high + (1.0 - w) * low;
  }
  return lambda * 100.0;
}

}  // extern "C"
