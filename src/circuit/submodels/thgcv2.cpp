// Convective exchange between a wall (port 1) and a fluid: the fluid's
// properties from parameters or from moist air, the Reynolds, Prandtl,
// Grashof and Rayleigh numbers, Nusselt numbers of free and forced convection
// (plate or cylinder correlations, or user expressions blended between their
// laminar and turbulent forms), combined as (Nu_free^3 + Nu_forced^3)^(1/3),
// and the heat flow h gain A (Tf - Tw) into the wall. An imposed coefficient
// replaces all of it for calculation type 3.
#include <cmath>
#include <initializer_list>
#include <numbers>

#include "circuit/engine/check_frame.h"
#include "circuit/submodels/submodels.h"
#include "expressions/expr_store.h"
#include "expressions/expressions.h"
#include "runtime/memo/exact_memo.h"
#include "runtime/qorutils.h"
#include "th/convection.h"
#include "th/moistair.h"

using qorcircuit::CheckFrame;

namespace {

enum Type { kPlate = 1, kCylinder, kImposed, kUserNusselt };
constexpr int kMoistAir = 1;
constexpr int kFromParameters = 2;

// Real parameters (from 0).
enum Real {
  kArea, kCharLength, kTheta, kWidth, kLength, kRadius, kPressure, kHumidity, kRho, kCp, kMu,
  kLambda, kBeta, kImposedH, kVelocity, kRaTrans1, kRaTrans2, kReTrans1, kReTrans2, kGain
};
// Real store: area (m**2), characteristic length (m), gravity, length ratio
// of the plate correlation.
enum Store { kStoreArea, kStoreLength, kStoreGravity, kStoreRatio };

constexpr double kDegree = 0.017453292519943295;

// The blend of the free and forced Nusselt numbers, the cube root of the sum
// of their cubes.
double BlendedNusselt(double free, double forced) {
  return std::pow(free * free * free + forced * forced * forced, 1.0 / 3.0);
}
// Remembered: both come back unchanged in every Jacobian column that leaves
// the gas and the wall alone.
qor::Remembered<&BlendedNusselt> gBlendedNusselt;

// The types a range warning applies to, as bits 1 << type.
constexpr unsigned Types(std::initializer_list<int> types) {
  unsigned bits = 0;
  for (int t : types) bits |= 1u << t;
  return bits;
}
constexpr unsigned kAllButImposed = Types({kPlate, kCylinder, kUserNusselt});

enum class Fluid { Any, MoistAir, Parameters };

struct RangeCheck {
  int parameter;
  unsigned types;
  Fluid fluid;
  double lo, hi;
  const char *format;  // prints the value with %.6e
};

const RangeCheck kRangeChecks[] = {
    {kArea, Types({kImposed, kUserNusselt}), Fluid::Any, 0.0001, 1e12,
     "convective heat exchange area [mm**2] (value = %.6e) is not in range [0.0001 .. 1e+12]\n"},
    {kCharLength, Types({kUserNusselt}), Fluid::Any, 0.0001, 1e6,
     "characteristic length of the heat exchange [mm] (value = %.6e) is not in range [0.0001 .. 1e+06]\n"},
    {kTheta, Types({kPlate, kUserNusselt}), Fluid::Any, 0.0, 180.0,
     "inclination angle with respect to horizontal (fluid is above port 1 if angle = 0) [degree] "
     "(value = %.6e) is not in range [0 .. 180]\n"},
    {kWidth, Types({kPlate}), Fluid::Any, 0.0, 1e9, "width [mm] (value = %.6e) is not in range [0 .. 1e+09]\n"},
    {kLength, Types({kPlate, kCylinder}), Fluid::Any, 0.0, 1e9,
     "length [mm] (value = %.6e) is not in range [0 .. 1e+09]\n"},
    {kRadius, Types({kCylinder}), Fluid::Any, 0.0, 1e9, "radius [mm] (value = %.6e) is not in range [0 .. 1e+09]\n"},
    {kPressure, Types({kPlate, kUserNusselt}), Fluid::Any, 1e-6, 1e8,
     "pressure (absolute) of the fluid [barA] (value = %.6e) is not in range [1e-06 .. 1e+08]\n"},
    // The unit "(%)" is text: its sign is escaped so that it prints as itself.
    {kHumidity, kAllButImposed, Fluid::MoistAir, 0.0, 100.0,
     "moist air relative humidity (%%) [null] (value = %.6e) is not in range [0 .. 100]\n"},
    {kRho, kAllButImposed, Fluid::Parameters, 0.0, 1e9,
     "density of the fluid [kg/m**3] (value = %.6e) is not in range [0 .. 1e+09]\n"},
    {kCp, kAllButImposed, Fluid::Parameters, 0.0, 1e9,
     "specific heat of the fluid [J/kg/K] (value = %.6e) is not in range [0 .. 1e+09]\n"},
    {kMu, kAllButImposed, Fluid::Parameters, 0.0, 1e9,
     "absolute viscosity of the fluid [cP] (value = %.6e) is not in range [0 .. 1e+09]\n"},
    {kLambda, kAllButImposed, Fluid::Parameters, 0.0, 1e9,
     "thermal conductivity of the fluid [W/m/degC] (value = %.6e) is not in range [0 .. 1e+09]\n"},
    {kBeta, kAllButImposed, Fluid::Parameters, 0.0, 1e9,
     "volumetric expansion coefficient at constant pressure of the fluid [1/K] (value = %.6e) is not "
     "in range [0 .. 1e+09]\n"},
    {kImposedH, Types({kImposed}), Fluid::Any, 0.0, 1e9,
     "imposed convective heat exchange coefficient [W/m**2/degC] (value = %.6e) is not in range [0 .. "
     "1e+09]\n"},
    {kVelocity, kAllButImposed, Fluid::Any, 0.0, 1e9,
     "velocity of the fluid [m/s] (value = %.6e) is not in range [0 .. 1e+09]\n"},
    {kRaTrans1, Types({kUserNusselt}), Fluid::Any, 0.0, 1e12,
     "laminar to turbulent transition for free convection: lower Rayleigh number [null] (value = %.6e) "
     "is not in range [0 .. 1e+12]\n"},
    {kRaTrans2, Types({kUserNusselt}), Fluid::Any, 0.0, 1e16,
     "laminar to turbulent transition for free convection: upper Rayleigh number [null] (value = %.6e) "
     "is not in range [0 .. 1e+16]\n"},
    {kReTrans1, Types({kUserNusselt}), Fluid::Any, 0.0, 1e6,
     "laminar to turbulent transition for forced convection: lower Reynolds number [null] (value = "
     "%.6e) is not in range [0 .. 1e+06]\n"},
    {kReTrans2, Types({kUserNusselt}), Fluid::Any, 0.0, 1e9,
     "laminar to turbulent transition for forced convection: upper Reynolds number [null] (value = "
     "%.6e) is not in range [0 .. 1e+09]\n"},
    {kGain, Types({kPlate, kCylinder}), Fluid::Any, 0.0, 1e30,
     "gain on heat exchange [null] (value = %.6e) is not in range [0 .. 1e+30]\n"},
};

bool Applies(const RangeCheck &c, int type, int fluid) {
  if (type < 0 || type > 31 || (c.types & (1u << type)) == 0) return false;
  if (c.fluid == Fluid::MoistAir) return fluid == kMoistAir;
  if (c.fluid == Fluid::Parameters) return fluid == kFromParameters;
  return true;
}

// The user Nusselt expressions, in the order of the text parameters and of
// the integer store, with the variables each is written over.
struct NusseltExpression {
  bool free;
  const char *invalid;
};
const NusseltExpression kExpressions[4] = {
    {true, "Invalid expression for the free Nusselt number in laminar flow\n"},
    {true, "Invalid expression for the free Nusselt number in turbulent flow\n"},
    {false, "Invalid expression for the forced Nusselt number in laminar flow\n"},
    {false, "Invalid expression for the forced Nusselt number in turbulent flow\n"}};

void CheckParameters(CheckFrame &frame, int n, const double *RP, int type, int fluid) {
  if (type == kUserNusselt && RP[kRaTrans1] > RP[kRaTrans2])
    frame.Fail("\nError in %s instance %d: parameter RaTrans1 (%f) should be inferior to parameter RaTrans2 (%f).\n",
               "THGCV2", n, RP[kRaTrans1], RP[kRaTrans2]);
  if (type == kUserNusselt && RP[kReTrans1] > RP[kReTrans2])
    frame.Fail("\nError in %s instance %d: parameter ReTrans1 (%f) should be inferior to parameter ReTrans2 (%f).\n",
               "THGCV2", n, RP[kReTrans1], RP[kReTrans2]);
  if ((type == kPlate || type == kImposed) && (RP[kTheta] < 0.0 || RP[kTheta] > 180.0))
    frame.Fail("\nError in %s instance %d: parameter theta (%f degree) should be between 0 and 180 degrees.\n",
               "THGCV2", n, RP[kTheta]);
  for (const RangeCheck &c : kRangeChecks) {
    const double v = RP[c.parameter];
    if (Applies(c, type, fluid) && (v < c.lo || v > c.hi)) frame.Warn(c.format, v);
  }
  if (type < kPlate || type > kUserNusselt) frame.Fail("\ncalculation type must be in range [1..4].\n");
  if (fluid < kMoistAir || fluid > kFromParameters) frame.Fail("\nfluid properties must be in range [1..2].\n");
}

void PrepareGeometry(double *RP, int type, double *RS) {
  RP[kArea] *= 1e-6;
  for (int k : {kCharLength, kWidth, kLength, kRadius}) RP[k] *= 0.001;
  RP[kTheta] *= kDegree;
  RP[kPressure] *= 100000.0;
  RP[kMu] *= 0.001;
  RS[kStoreGravity] = getgravity_();
  const double L = RP[kLength];
  switch (type) {
    case kPlate: {
      const double area = L * RP[kWidth];
      const double horizontal = area / (2.0 * L + 2.0 * RP[kWidth]);  // area over perimeter
      RS[kStoreArea] = area;
      RS[kStoreRatio] = horizontal / L;
      const bool flat = RP[kTheta] == 0.0 || RP[kTheta] == std::numbers::pi;
      RS[kStoreLength] = flat ? horizontal : L;
      break;
    }
    case kCylinder:
      RS[kStoreArea] = 2.0 * std::numbers::pi * RP[kRadius] * L;
      RS[kStoreLength] = 2.0 * RP[kRadius];
      break;
    default:
      RS[kStoreArea] = RP[kArea];
      RS[kStoreLength] = RP[kCharLength];
      break;
  }
}

void ParseExpressions(CheckFrame &frame, char **TP, int *IS) {
  char gr[] = "Gr", pr[] = "Pr", cdim[] = "cdim", theta[] = "theta", tWall[] = "tWall",
       tFluid[] = "tFluid", re[] = "Re", mu[] = "mu", mus[] = "mus";
  char *freeNames[] = {gr, pr, cdim, theta, tWall, tFluid};
  char *forcedNames[] = {re, pr, cdim, mu, mus};
  for (int k = 0; k < 4; ++k) {
    const NusseltExpression &e = kExpressions[k];
    const char *text = TP[k] != nullptr ? TP[k] : "";
    IS[k] = e.free ? CheckExpression(text, 6, freeNames) : CheckExpression(text, 5, forcedNames);
    if (IS[k] == -1) frame.Fail("%s", e.invalid);
  }
}

struct FluidProperties {
  double rho, cp, mu, lambda, beta, mus;
};

// Moist air at the film temperature (plate, cylinder) or at the fluid
// temperature (user expressions). A humidity whose vapour pressure reaches
// the total pressure is no moist air: the run ends on it, in a printing
// evaluation, so that the integrator's trial states do not end it.
FluidProperties MoistAir(int n, const double *RP, int type, double Tw, double Tf) {
  double p = RP[kPressure];
  double T = type == kUserNusselt ? Tf : (Tw + Tf) / 2.0;
  double Tk = T + 273.15;
  double x = 0.0, h = 0.0;
  int status = 0;
  th_ma_rh_to_ah_(&p, &Tk, &RP[kHumidity], &x, &h, &status);
  if (isprint_() != 0 && status == 1) {
    CheckFrame frame("THGCV2", n);
    frame.Fail("\nInconsistent moist air definition at t = %f s: at temperature = %.3f degC, relative "
               "humidity = %.3f %%, water vapour partial pressure is superior to the supplied moist air "
               "pressure (%.3f barA).\n",
               qortim_(), Tf, RP[kHumidity], p * 1e-5);
    frame.Finish();
  }
  FluidProperties f{};
  th_ma_pxt_to_rhoalfa_(&p, &x, &Tk, &f.rho, &f.beta, &f.cp);
  double lambda = 0.0;
  th_ma_trans_(&p, &T, &x, &f.mu, &lambda);
  f.lambda = lambda;
  f.mus = f.mu;
  // Forced-convection laws correct for the viscosity at the wall.
  if (type == kUserNusselt) th_ma_trans_(&p, &Tw, &x, &f.mus, &lambda);
  return f;
}

FluidProperties FromParameters(const double *RP) {
  return {RP[kRho], RP[kCp], RP[kMu], RP[kLambda], RP[kBeta], RP[kMu]};
}

double Evaluate(int *id, double *vars) {
  double value = 0.0;
  expeval_(id, vars, &value);
  return value;
}

}  // namespace

extern "C" {

void thgcv2in_(int *n, double *RP, int *IP, char **TP, double *RS, int *IS) {
  const int type = IP[0];
  CheckFrame frame("THGCV2", *n);
  CheckParameters(frame, *n, RP, type, IP[1]);
  frame.Finish();
  PrepareGeometry(RP, type, RS);
  if (type == kUserNusselt) ParseExpressions(frame, TP, IS);
  frame.Finish();
}

void thgcv2_(int *n, double *Q, double *Tw, double *Tf, double *Re, double *Pr, double *Gr,
             double *NuFree, double *NuForced, double *h, double *RP, int *IP, char **,
             double *RS, int *IS) {
  const int type = IP[0];
  const double tw = *Tw, tf = *Tf;
  const FluidProperties f = IP[1] == kMoistAir && type != kImposed ? MoistAir(*n, RP, type, tw, tf)
                                                                   : FromParameters(RP);
  const double L = RS[kStoreLength];
  double pr = 0.0, re = 0.0, gr = 0.0, ra = 0.0;
  if (type != kImposed) {
    pr = f.mu * f.cp / f.lambda;
    re = L * RP[kVelocity] / (f.mu / f.rho);
    gr = L * L * L * (f.rho * f.rho) * RS[kStoreGravity] * f.beta * std::fabs(tw - tf) / (f.mu * f.mu);
    ra = gr * pr;
    if (Pr != nullptr) *Pr = pr;
    if (Re != nullptr) *Re = re;
    if (Gr != nullptr) *Gr = gr;
  }

  double free = 0.0, forced = 0.0, gain = 1.0;
  switch (type) {
    case kPlate:
      th_Nu_extconv_free_plate_(&pr, &ra, &RP[kTheta], &tf, &tw, &RS[kStoreRatio], &free);
      th_Nu_extconv_forced_plate_(&pr, &re, &forced);
      gain = RP[kGain];
      break;
    case kCylinder:
      th_Nu_extconv_free_cyl_(&pr, &ra, &free);
      th_Nu_extconv_forced_cyl_(&pr, &re, &forced);
      gain = RP[kGain];
      break;
    case kUserNusselt: {
      double freeVars[6] = {gr, pr, L * 1000.0, RP[kTheta], tw + 273.15, tf + 273.15};
      double forcedVars[5] = {re, pr, L * 1000.0, f.mu, f.mus};
      double laminar = Evaluate(&IS[0], freeVars);
      double turbulent = Evaluate(&IS[1], freeVars);
      free = smooth_(&laminar, &turbulent, &ra, &RP[kRaTrans1], &RP[kRaTrans2]);
      laminar = Evaluate(&IS[2], forcedVars);
      turbulent = Evaluate(&IS[3], forcedVars);
      forced = smooth_(&laminar, &turbulent, &re, &RP[kReTrans1], &RP[kReTrans2]);
      break;
    }
    default:
      break;
  }
  *NuFree = free;
  *NuForced = forced;

  double coefficient = RP[kImposedH];
  if (type != kImposed) {
    const double Nu = gBlendedNusselt(free, forced);
    coefficient = Nu * f.lambda / L;
  }
  *h = coefficient;
  *Q = coefficient * gain * RS[kStoreArea] * (tf - tw);
}

}  // extern "C"
