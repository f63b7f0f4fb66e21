// Partial derivatives of a gas of the table at (p, T): (dv/dT)_p, (dv/dp)_T,
// (dh/dp)_T and (dp/dT)_v. They are those of the gas alone (a carried liquid
// set aside for the volume) from the hooks of a user-defined gas or the
// equation of state, then mixed with the carried liquid's expansion and
// compressibility.
#include "runtime/qorutils.h"
#include "th/gases/gas_internal.h"

using namespace qor::gas;

namespace {

// Clears a gas's liquid flag for a scope and sets it back to 1, also when the
// run ends inside the scope.
class LiquidSetAside {
 public:
  explicit LiquidSetAside(GasStruct &g) : g_(g), carried_(g.liqflag == 1) {
    if (carried_) g_.liqflag = 0;
  }
  ~LiquidSetAside() {
    if (carried_) g_.liqflag = 1;
  }
  LiquidSetAside(const LiquidSetAside &) = delete;
  LiquidSetAside &operator=(const LiquidSetAside &) = delete;

 private:
  GasStruct &g_;
  bool carried_;
};

using UserDensityDerivative = double (*)(const double *, const double *, const int *);
using VolumeDerivative = double (*)(const double *, const double *, const double *, int *);

// dv/dx of the gas alone: -v^2 drho/dx from the hook of a user-defined gas,
// else the equation of state's derivative; then the liquid mixing.
double GasVolumeDerivative(MixedDerivative which, UserDensityDerivative hook,
                           VolumeDerivative law, const double *p, const double *T, int *gas) {
  GasStruct &g = CheckedGas(gas);
  const double v = GasOnlyVolume(p, T, gas, g);
  const double d = g.userdef == 1 ? -v * v * hook(p, T, gas) : law(&v, p, T, gas);
  return MixDerivativeWithLiquid(which, g, *gas, p, T, d);
}

}  // namespace

extern "C" double sagdvdt_p_(const double *p, const double *T, int *gas) {
  return GasVolumeDerivative(MixedDerivative::DvDt, tpuserddrhodt_p_, dvdt_p_, p, T, gas);
}

extern "C" double sagdvdp_t_(const double *p, const double *T, int *gas) {
  return GasVolumeDerivative(MixedDerivative::DvDp, tpuserddrhodp_t_, dvdp_t_, p, T, gas);
}

// (dh/dp)_T = v - T (dv/dT)_p of the gas alone, then the liquid mixing.
extern "C" double sagdhdp_t_(const double *p, const double *T, int *gas) {
  GasStruct &g = CheckedGas(gas);
  if (g.userdef == 1) return tpuserddhdp_t_(p, T, gas);
  double d;
  {
    LiquidSetAside gasAlone(g);
    const double v = 1.0 / sagohr_(p, T, gas);
    d = v - *T * sagdvdt_p_(p, T, gas);
  }
  return MixDerivativeWithLiquid(MixedDerivative::DhDp, g, *gas, p, T, d);
}

// With a carried liquid, from the two mixed volume derivatives; otherwise
// from the equation of state at the gas's volume.
extern "C" double sagdpdt_v_(const double *p, const double *T, int *gas) {
  const GasStruct &g = CreatedGas(gas);
  if (g.liqflag == 1) return -sagdvdt_p_(p, T, gas) / sagdvdp_t_(p, T, gas);
  const double v = 1.0 / sagohr_(p, T, gas);
  return dpdt_v_(&v, p, T, gas);
}
