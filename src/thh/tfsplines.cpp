// Derived property splines of a liquid, tabulated once and answered by the
// spline service afterwards: the temperature reached by an isentropic change
// of pressure (per fluid over end pressure, start pressure and start
// temperature; per node from its start state over pressure and gas
// fractions), the specific-heat ratio over pressure and temperature, and the
// pressure against density along the fluid's temperature mode.
//
// An isentropic temperature is first estimated from dT/T = alpha/(rho cp) dp
// integrated at the start temperature, then refined on entropy with the
// bracketed root finder.
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "runtime/qorutils.h"
#include "tables/spline_services.h"
#include "thh/nlsolve.h"
#include "thh/thh_internal.h"
#include "thh/thhprops.h"

namespace qor::thh {

namespace {

// The node the isentropic builders evaluate and the entropy its temperature
// must reach. Its pressure, temperature and gas-fraction addresses name the
// builders' variables while a build runs.
struct IsentropicTarget {
  ThhNode node{};
  double entropy = 0.0;
};

IsentropicTarget &Target() {
  static IsentropicTarget target;
  return target;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int kRefineIterations = 1000;
constexpr double kMaxExponent = 100.0;

// The range checks are off while an isentropic build runs.
class ChecksOff {
 public:
  ChecksOff() : registry_(Registry()), saved_(registry_.checksOff) { registry_.checksOff = 1; }
  ~ChecksOff() { registry_.checksOff = saved_; }
  ChecksOff(const ChecksOff &) = delete;
  ChecksOff &operator=(const ChecksOff &) = delete;

 private:
  THH_Fluid &registry_;
  int saved_;
};

// n equal steps' points from a to b.
std::vector<double> Linspace(double a, double b, int n) {
  std::vector<double> x(n);
  const double step = (b - a) / (n - 1);
  for (int i = 0; i < n; ++i) x[i] = a + i * step;
  return x;
}

// `count` points that close in geometrically on pv from below, the lowest
// at pL: point count - 1 - i is pv - (r^(i+1) - 1) pL.
void PointsBelow(double *points, int count, double pv, double pL) {
  const double r = std::pow(pv / pL, 1.0 / count);
  for (int i = 0; i < count; ++i) points[count - 1 - i] = pv - (std::pow(r, i + 1) - 1.0) * pL;
}

// The estimate (T + 273.15) exp(Y) - 273.15 with the exponent capped.
double Estimate(double T, double Y) {
  return (T + 273.15) * std::exp(std::fmin(Y, kMaxExponent)) - 273.15;
}

// Refines an estimated isentropic temperature on entropy; the target node is
// already at the point's pressure and gas fractions.
double Refine(double v) {
  double lo = v - 5.0;
  double hi = v + 5.0;
  double flo = refine_T_iso_s(&lo);
  double fhi = refine_T_iso_s(&hi);
  if ((flo < 0.0 && fhi < 0.0) || (flo > 0.0 && fhi > 0.0)) {
    lo = v - 10.0;
    hi = v + 10.0;
    flo = refine_T_iso_s(&lo);
    fhi = refine_T_iso_s(&hi);
  }
  if ((flo >= 0.0 && fhi <= 0.0) || (flo <= 0.0 && fhi >= 0.0)) {
    double x = v;
    int max = kRefineIterations;
    int status = 0;
    nlsolvb_(&lo, &x, &hi, &flo, &fhi, &refine_T_iso_s, &max, &status);
    if (status == 1) v = x;
  }
  return v;
}

// A cubic spline over the given axes: natural ends, extrapolation mode 1.
int CubicSpline(const std::vector<const std::vector<double> *> &axes,
                const std::vector<double> &table) {
  const int n = static_cast<int>(axes.size());
  std::vector<int> points;
  std::vector<const double *> data;
  for (const auto *axis : axes) {
    points.push_back(static_cast<int>(axis->size()));
    data.push_back(axis->data());
  }
  const std::vector<int> indicators(2 * n, 1);
  const std::vector<double> slopes(2 * n, 0.0);
  const std::vector<int> modes(2 * n, 1);
  const int disc = 0;
  return splinitnd_(&n, points.data(), data.data(), table.data(), indicators.data(),
                    slopes.data(), modes.data(), &disc);
}

// Keeps a built spline's id in its slot: 0, or 2 with the builder's message
// when the spline could not be built.
int KeepSpline(int id, const char *what, int &slot) {
  if (id == -1) {
    qorfprintf(stderr, "Error while creating spline for %s\n", what);
    qorfprintf(stderr, "Check pressure ranges.\n");
    return 2;
  }
  slot = id;
  return 0;
}

// Resets the vapour pressures of a model-3 fluid at the middle of its
// temperature range.
void ResetAtMiddleTemperature(ThFluidProp &f, int n) {
  if (f.cavModel != 3) return;
  double T = ((f.Tmin + 0.01) + (f.Tmax - 0.01)) / 2.0;
  (void)thh_reset_pvap_(&T, &n);
}

double Phi(ThhNode *node, const ThFluidProp &f, double q) {
  const double alpha = tfalphanode_(node);
  const double rho = tfrhonode_(node);
  const double cp = tfcpnode_(node);
  if (f.cavModel == 0 || q <= f.pvapl || q >= f.psat) return alpha / (rho * cp);
  return (alpha / rho - tftscav_(node)) / cp;
}

// The pressure axis of the node spline.
std::vector<double> NodePressureAxis(ThFluidProp &f, int n, double &pTop) {
  pTop = f.pmax - 1.0;
  if (f.cavModel == 0) return Linspace(f.pvaph + 1.0, pTop, 20);
  ResetAtMiddleTemperature(f, n);
  const double pL = 0.75 * f.pvapl;
  const double pv = f.pvaph;
  if (pTop <= pv) pTop = pv + 100.0;
  std::vector<double> axis(40);
  PointsBelow(axis.data(), 20, pv, pL);
  const double r = std::pow(pTop / pv, 1.0 / 19.0);
  for (int i = 0; i < 20; ++i) axis[20 + i] = pv * std::pow(r, i);
  return axis;
}

// The pressure axis of the specific-heat-ratio spline.
std::vector<double> GammaPressureAxis(ThFluidProp &f, int n, double pTop) {
  if (f.cavModel == 0) return Linspace(10000.0, pTop, 50);
  ResetAtMiddleTemperature(f, n);
  const double pL = 0.75 * f.pvapl;
  const double pv = f.pvaph;
  const double ps = f.psat;
  std::vector<double> P(50);
  PointsBelow(P.data(), 15, pv, pL);
  if (ps < pTop) {
    const double pm = (pv + ps) / 2.0;
    double r = std::pow(pm / pv, 1.0 / 10.0);
    for (int i = 0; i <= 10; ++i) P[15 + i] = pv * std::pow(r, i);
    for (int a = 1; a <= 9; ++a) P[25 + a] = 2.0 * P[25] - P[25 - a];
    P[35] = ps;
    for (int a = 1; a <= 4; ++a) P[35 + a] = 2.0 * ps - P[35 - a];
    r = std::pow(pTop / P[39], 1.0 / 10.0);
    for (int a = 0; a <= 9; ++a) P[40 + a] = P[39] * std::pow(r, a + 1);
  } else {
    const double r = std::pow(pTop / pv, 1.0 / 34.0);
    for (int i = 0; i <= 34; ++i) P[15 + i] = pv * std::pow(r, i);
  }
  return P;
}

}  // namespace

void ResetIsentropicTarget() { Target() = IsentropicTarget{}; }

}  // namespace qor::thh

using namespace qor::thh;

extern "C" {

double refine_T_iso_s(double *T) {
  IsentropicTarget &target = Target();
  target.node.T = T;
  return target.entropy - tfsnode_(&target.node);
}

int tfcreate_isentropic_temp_(int *n) {
  std::vector<double> table;
  try {
    table.resize(20 * 20 * 20);
  } catch (const std::bad_alloc &) {
    MemoryError("tfcreate_isentropic_temp_");
  }
  IsentropicTarget &target = Target();
  double pTarget = kPref;
  double TTarget = kTrefC;
  double pLocal = kPref;
  double TLocal = kTrefC;
  ThhNode local;
  tfnodepti_(&target.node, &pTarget, &TTarget, n);
  tfnodepti_(&local, &pLocal, &TLocal, n);
  ThFluidProp &f = FluidOrExit(*n);
  if (f.cavModel == 3) {
    double T0 = kTrefC;
    (void)thh_reset_pvap_(&T0, n);
  }
  const std::vector<double> P = Linspace(f.pvaph + 1.0, f.pmax - 1.0, 20);
  const std::vector<double> T = Linspace(f.Tmin + 0.01, f.Tmax - 0.01, 20);
  const double dp = P[1] - P[0];
  {
    ChecksOff off;
    for (int k = 0; k < 20; ++k) {
      for (int j = 0; j < 20; ++j) {
        for (int i = 0; i < 20; ++i) {
          const double p1 = P[i];
          const double p2 = P[j];
          const int m = static_cast<int>(std::floor(std::fabs(p1 - p2) / dp)) + 1;
          const double u = (p1 - p2) / m;
          TLocal = T[k];
          double sum = 0.0;
          for (int l = 0; l <= m; ++l) {
            pLocal = p2 + l * u;
            const double y =
                tfalphanode_(&local) / (tfrhonode_(&local) * tfcpnode_(&local));
            sum += (l == 0 || l == m) ? y / 2.0 : y;
          }
          const double v = Estimate(T[k], u * sum);
          pTarget = p1;
          target.node.p = &pTarget;
          pLocal = p2;
          target.entropy = tfsnode_(&local);
          table[i + 20 * j + 400 * k] = Refine(v);
        }
      }
    }
  }
  const int id = CubicSpline({&P, &P, &T}, table);
  if (id == -1) {
    qorfprintf(stderr,
               "Error while creating spline for isentropic temperature for Thermal Hydraulic "
               "fluid index %d\n",
               *n);
    qorfprintf(stderr, "Check pressure ranges.\n");
    return 2;
  }
  FluidOrExit(*n).isentropicSplineId = id;
  return 0;
}

double tftspti_(double *p1, double *p2, double *T, int *n) {
  const int id = FluidOrExit(*n).isentropicSplineId;
  const double point[3] = {*p1, *p2, *T};
  double result = kNaN;  // what an unbuilt spline gives, after the service's message
  (void)spleval_(&id, point, &result);
  return result;
}

int tfcreate_isentropic_temp_node_(ThhNode *node) {
  ThFluidProp &f = *node->fluid;
  int n = node->fi;
  if (f.userMode == 1 || f.userMode == 2 ||
      (f.userMode == 3 && f.nodeHooks[THH_HOOK_TS] != nullptr))
    return 0;
  // Gas axes. Under gas option 3 the third axis is the undissolved share
  // xu / xg, so that one set of axis values serves every total fraction.
  std::vector<double> xgAxis;
  std::vector<double> thirdAxis;
  const bool shares = f.aeropt == 3;
  if (f.aeropt == 1) {
    xgAxis = {*node->xg};
    thirdAxis = {0.0};
  } else {
    for (int b = 0; b <= 9; ++b) xgAxis.push_back(b * 0.001 / 9.0);
    if (shares)
      thirdAxis = {0.0, 0.25, 0.5, 0.75, 1.0};
    else
      thirdAxis = {*node->xu};
  }
  double pTop = 0.0;
  std::vector<double> P = NodePressureAxis(f, n, pTop);
  const int nA = static_cast<int>(P.size());
  const int nB = static_cast<int>(xgAxis.size());
  const int nC = static_cast<int>(thirdAxis.size());

  const bool fromAmbient = tfgetinittemp_(&n) == 1;
  const double ps = fromAmbient ? f.p0 : node->pinit;
  const double Ts = fromAmbient ? f.ambientTemperature : *node->T;
  int ks = nA;
  if (ps < pTop) {
    for (int k = 0; k < nA; ++k) {
      if (ps <= P[k]) {
        ks = k;
        P[k] = ps;
        break;
      }
    }
  }

  std::vector<double> table;
  try {
    table.resize(static_cast<size_t>(nA) * nB * nC);
  } catch (const std::bad_alloc &) {
    MemoryError("tfcreate_isentropic_temp_node_");
  }
  IsentropicTarget &target = Target();
  // The start state as values: the builder never writes the owner's variables.
  double pStart = fromAmbient ? f.p0 : *node->p;
  double TStart = fromAmbient ? f.ambientTemperature : *node->T;
  double pTarget = 0.0;
  double TTarget = Ts;
  double xg = 0.0;
  double xu = 0.0;
  {
    ChecksOff off;
    for (int e = 0; e < nA; ++e) {
      tfnodeptix_(&target.node, &pStart, &TStart, &n, node->xg, node->xu);
      target.entropy = tfsnode_(&target.node);
      std::vector<double> path;
      double sigma;
      if (e < ks) {
        path.assign(P.begin() + e, P.begin() + ks);
        path.push_back(ps);
        sigma = -1.0;
      } else {
        path.push_back(ps);
        path.insert(path.end(), P.begin() + ks, P.begin() + e + 1);
        sigma = 1.0;
      }
      const int m = static_cast<int>(path.size()) - 1;
      for (int b = 0; b < nB; ++b) {
        for (int c = 0; c < nC; ++c) {
          TTarget = Ts;
          target.node.T = &TTarget;
          target.node.p = &pTarget;
          xg = xgAxis[b];
          xu = shares ? thirdAxis[c] * xg : thirdAxis[c];
          target.node.xg = &xg;
          target.node.xu = &xu;
          double Y = 0.0;
          for (int l = 0; l <= m; ++l) {
            double w;
            if (m == 0)
              w = 0.0;
            else if (l == 0)
              w = (path[1] - path[0]) / 2.0;
            else if (l == m)
              w = (path[m] - path[m - 1]) / 2.0;
            else
              w = (path[l + 1] - path[l - 1]) / 2.0;
            pTarget = path[l];
            Y += w * Phi(&target.node, f, path[l]);
          }
          const double v = Estimate(Ts, sigma * Y);
          pTarget = P[e];
          table[e + nA * (b + nB * c)] = Refine(v);
        }
      }
    }
  }
  return KeepSpline(CubicSpline({&P, &xgAxis, &thirdAxis}, table), "isentropic temperature",
                    node->isentropicSplineId);
}

double tftsnode_(ThhNode *node) {
  const ThFluidProp &f = *node->fluid;
  if (ThNodeHook hook = f.nodeHooks[THH_HOOK_TS]) return hook(node);
  if (node->isentropicSplineId == -1) (void)tfcreate_isentropic_temp_node_(node);
  const double xg = *node->xg;
  double third = *node->xu;
  if (f.aeropt == 3) third = xg != 0.0 ? third / xg : 0.0;
  const double point[3] = {*node->p, xg, third};
  double result = kNaN;
  (void)spleval_(&node->isentropicSplineId, point, &result);
  return result;
}

double tftscav_(ThhNode *node) {
  ThFluidProp &f = *node->fluid;
  if (f.cavModel == 0) return 0.0;
  if (f.cavModel == 1) return zwtftscav_(node);
  if (f.cavModel == 3) (void)thh_reset_pvap_(node->T, &node->fi);
  const double p = *node->p;
  const double xg = *node->xg;
  auto vaporisation = [&] {
    return (1.0 - xg) * (tfsvapcav_(node) - tfsliqonlynode_(node)) * tfdphivapdp_(node);
  };
  if (f.aeropt == 3) return f.pvapl < p && p < f.pvaph ? vaporisation() : 0.0;
  if (p >= f.psat) return 0.0;
  if (p >= f.pvaph) {
    const double k = f.invPolytropicIndex;
    const double G = f.polytropicIndex != 1.0
                         ? (std::pow(p, 1.0 - k) - std::pow(f.p0, 1.0 - k)) / (1.0 - k)
                         : std::log(p / f.p0);
    const double release = -(std::pow(kPref, k) / (f.gasDensity * kTrefK)) * G;
    return xg * release * tfdthetadp_(node);
  }
  if (p > f.pvapl) return vaporisation();
  return 0.0;
}

int tfcreate_gamma_spline_(int *n) {
  ThFluidProp *f = &FluidOrExit(*n);
  if (f->aeropt == 2 || f->aeropt == 3) {
    f->gammaSplineId = -1;
    return 0;
  }
  const double pTop = f->pmax - 1.0;
  f->gammaSplineId = -1;
  std::vector<double> P;
  std::vector<double> T;
  std::vector<double> table;
  try {
    P = GammaPressureAxis(*f, *n, pTop);
    T = Linspace(f->Tmin + 0.01, f->Tmax - 0.01, 50);
    table.resize(50 * 50);
  } catch (const std::bad_alloc &) {
    MemoryError("tfcreate_gamma_spline_");
  }
  for (int d = 0; d < 50; ++d) {
    for (int a = 0; a < 50; ++a) {
      double p = P[a];
      double t = T[d];
      double xg = f->xgDefault;
      double xu = 0.0;
      ThhNode node;
      tfnodeptix_(&node, &p, &t, n, &xg, &xu);
      double K = tfbmnode_(&node);
      table[a + 50 * d] = tfcompgamma_(&node, &K);
      f = &FluidOrExit(*n);
    }
  }
  return KeepSpline(CubicSpline({&P, &T}, table), "specific heat ratio (gamma)",
                    f->gammaSplineId);
}

double tfgammasplnode_(ThhNode *node) {
  const double point[2] = {*node->p, *node->T};
  double result = kNaN;  // what an unbuilt spline gives, after the service's message
  (void)spleval_(&node->fluid->gammaSplineId, point, &result);
  return result;
}

int tf_create_iso_patrho_(double *pS, double *TS, int *n) {
  ThFluidProp &f = FluidOrExit(*n);
  if (f.tempMode == 1) {
    qorfprintf(stderr, "\nImpossible to create a spline p = f(rho) in full energy balance mode");
    qorfprintf(stderr, "\nError in thermal hydraulic fluid %d.\n", *n);
    QorExit(1);
  }
  const bool given = f.initTempOption == 2;
  double pStart = given ? *pS : f.p0;
  double TStart = given ? *TS : f.ambientTemperature;
  const double psat = f.psat;
  const double pvaph = f.pvaph;
  const double pTop = psat > 500000000.0 ? psat + 100.0 : 500000000.0;
  if (f.cavModel == 3) (void)thh_reset_pvap_(&TStart, n);
  const int tempMode = f.tempMode;
  std::vector<double> P;
  std::vector<double> rho;
  try {
    P.resize(5000);
    rho.reserve(5000);
  } catch (const std::bad_alloc &) {
    MemoryError("tf_create_iso_patrho_");
  }
  PointsBelow(P.data(), 1500, pvaph, pvaph / 2.0);
  const double rUp = std::pow(psat / pvaph, 1.0 / 2000.0);
  for (int i = 0; i < 2000; ++i) P[1500 + i] = pvaph * std::pow(rUp, i);
  for (int i = 0; i < 1500; ++i) P[3500 + i] = psat + i * (pTop - psat) / 1500.0;
  for (int i = 0; i < 5000; ++i) {
    double p = P[i];
    double T = TStart;
    if (tempMode == 2) T = tftspti_(&p, &pStart, &TStart, n);
    const double r = tfrhopti_(&p, &T, n);
    if ((i > 0 && r <= rho.back()) || r > 10000.0) break;
    rho.push_back(r);
  }
  const int count = static_cast<int>(rho.size());
  const int natural = 1;
  const double slope = 0.0;
  const int mode = 1;
  const int id = splinit_(&count, rho.data(), P.data(), &natural, &slope, &natural, &slope, &mode,
                          &mode);
  if (id == -1) {
    qorfprintf(stderr, "\nError while creating spline rho = f(p)");
    qorfprintf(stderr, "\nError in fluid instance %d.\n", *n);
    QorExit(1);
  }
  return id;
}

}  // extern "C"
