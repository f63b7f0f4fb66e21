// The initial state of a two-phase volume from the user's choice: pressure
// with enthalpy, temperature, vapour fraction or superheat. At initialisation
// the choice is checked against the validity domain of the fluid's equation
// and turned into the complete state (density, enthalpy, temperature, vapour
// fraction, superheat); the status tells the submodel to warn (1) or to end
// the run (2), and a refused state marks the component fatal so that its next
// solve in a non-free evaluation ends the run all the same.
//
// The run-time twin converts a state a source imposes during the run: it
// checks nothing against the domain, reports an impossible request as a
// crossing, and primes the component's cache for the source.
//
// After a refusal the outputs the conversion did not reach keep what the
// caller passed.
#include <algorithm>
#include <cstdio>

#include "tpf/components/component_access.h"
#include "runtime/discontinuities/discontinuity.h"
#include "runtime/messages.h"
#include "tpf/tpf_core.h"

namespace {

enum Mode { kEnthalpy = 1, kTemperature = 2, kVapourFraction = 3, kSuperheat = 4 };

constexpr double kKelvinOffset = 273.15;
// The vapour fraction handed out for a state given by its superheat: just
// outside [0, 1], so that the side of the saturation curve is unambiguous.
constexpr double kSuperheatedX = 1.000000001;
constexpr double kSubcooledX = -1e-08;

// The caller's thirteen arguments.
struct Request {
  const double *p;
  double *h, *T, *x, *superheat, *rho;
  const double *h_given, *T_given, *x_given, *superheat_given;
  int mode, component;
  int *status;
};

void Refuse(int *status, const char *format, double value) {
  *status = TPF_STATE_FATAL;
  qorfprintf(stderr, format, value);
  std::fflush(stderr);
}

void Refuse(int *status, const char *text) {
  *status = TPF_STATE_FATAL;
  qorfprintf(stderr, "%s", text);
  std::fflush(stderr);
}

// Fills x, the superheat and the component's cache from the state request at
// (p, rho); returns the request's state flag.
int Prime(const Request &q) {
  double p = *q.p, rho = *q.rho, T = 0.0, h = 0.0, v_v = 0.0, v_l = 0.0, Tsat = 0.0;
  int state = 0;
  tpf_thermo_(&q.component, &p, &rho, &T, &h, q.x, &v_v, &v_l, &Tsat, &state);
  *q.superheat = *q.T - Tsat;
  return state;
}

// T at (p, h) and the specific volume it gives; the memory starts the
// inversion.
double InvertEnthalpy(const Request &q, double *memory, int fluid) {
  *q.h = *q.h_given;
  double v = 0.0;
  tpf_ph_to_tv_(q.p, q.h, &v, q.T, memory, &fluid);
  return v;
}

// The density and enthalpy of the single-phase state at (p, T), the equation
// untracked across the saturation curve; returns the inversion's flag.
int SinglePhaseAt(const Request &q, int fluid) {
  int untracked = -1, flag = 0;
  const double v = tpf_pt_to_v_(q.p, q.T, &untracked, &flag, &fluid);
  *q.rho = 1.0 / v;
  *q.h = tpf_u_2_(q.rho, q.T, &fluid) + *q.p * v;
  return flag;
}

int FromTemperature(const Request &q, int fluid) {
  *q.T = *q.T_given;
  SinglePhaseAt(q, fluid);
  return Prime(q);
}

void FromVapourFraction(const Request &q, int fluid) {
  *q.x = *q.x_given;
  *q.h = tpf_px_h_(q.p, q.x, q.rho, q.T, nullptr, &fluid);
  *q.superheat = 0.0;
}

// The saturation temperature at p, which the superheat is counted from.
double SaturationTemperature(const Request &q, int fluid) {
  *q.superheat = *q.superheat_given;
  *q.x = *q.superheat_given <= 0.0 ? 0.0 : 1.0;
  double v = 0.0, Tsat = 0.0;
  tpf_px_to_vt_(q.p, q.x, &v, &Tsat, &fluid);
  return Tsat;
}

int FromSuperheat(const Request &q, int fluid) {
  const int flag = SinglePhaseAt(q, fluid);
  *q.x = *q.superheat_given > 0.0 ? kSuperheatedX : kSubcooledX;
  return flag;
}

double CriticalPressure(int fluid) {
  double pc = 0.0, vc = 0.0, Tc = 0.0;
  tpf_crit_(&pc, &vc, &Tc, &fluid);
  return pc;
}

bool FractionOutOfRange(double x) { return x < 0.0 || x > 1.0; }

// A fresh memory of the (p, h) inversion. Its content is read only outside
// the first evaluation of a run: there it starts the iteration from the
// critical region, which the inversion moves to the saturated phase on the
// state's side below the critical pressure.
void FreshMemory(const TpfFluid &f, double memory[4]) {
  memory[0] = 0.5 * f.vc;
  memory[1] = std::min(f.Tc + 10.0, f.Tmax);
  memory[2] = memory[3] = -1.0;
}

// The conversion of one mode at initialisation, after the pressure checks;
// returns the conversion's flag.
int ConvertChecked(const Request &q, const TpfFluid &f, int fluid) {
  switch (q.mode) {
    case kEnthalpy: {
      double memory[4];
      FreshMemory(f, memory);
      const double v = InvertEnthalpy(q, memory, fluid);
      if (*q.T >= f.Tmax) {
        Refuse(q.status,
               "\nThe proposed enthalpy implies a temperature out of the equation of state "
               "validity domain (max. %g degC)",
               f.Tmax - kKelvinOffset);
        return 0;
      }
      *q.rho = 1.0 / v;
      return Prime(q);
    }
    case kTemperature:
      if (*q.T_given <= 0.0) {
        Refuse(q.status, "\ntemperature must be > %g degC ", -kKelvinOffset);
        return 0;
      }
      if (*q.T_given > f.Tmax) {
        Refuse(q.status,
               "\nThe initial temperature is out of the equation of state validity domain "
               "(max. %g degC)",
               f.Tmax - kKelvinOffset);
        return 0;
      }
      return FromTemperature(q, fluid);
    case kVapourFraction:
      if (FractionOutOfRange(*q.x_given)) {
        Refuse(q.status, "\ngas mass fraction is not in the range [0 - 1] ");
        return 0;
      }
      if (const double pc = CriticalPressure(fluid); *q.p > pc) {
        Refuse(q.status, "\nPressure is above the critical point (%g barA).\n", pc / 100000.0);
        Refuse(q.status, "This is not compatible with two-phase flow.\n");
        return 0;
      }
      FromVapourFraction(q, fluid);
      return 0;
    case kSuperheat:
      *q.T = *q.superheat_given + SaturationTemperature(q, fluid);
      if (*q.T > f.Tmax) {
        Refuse(q.status,
               "\nThe proposed superheat implies a temperature out of the equation of state "
               "validity domain (max. %g degC)",
               f.Tmax - kKelvinOffset);
        return 0;
      }
      return FromSuperheat(q, fluid);
    default:
      *q.status = TPF_STATE_FATAL;
      return 0;
  }
}

void InitialState(const Request &q) {
  *q.status = TPF_STATE_NORMAL;
  TpfComponent &c = tpf::ComponentOrExit(q.component, "tpf_init_fluid_state2_");
  const TpfFluid &f = tpf::FluidOfComponent(c, "tpf_init_fluid_state2_");
  const int fluid = c.fluid;
  int flag = 0;
  if (q.mode >= kEnthalpy && q.mode <= kSuperheat && *q.p >= f.pmax) {
    Refuse(q.status,
           "\nThe initial pressure is out of the equation of state validity domain (max. %g barA)",
           f.pmax / 100000.0);
  } else if (q.mode >= kEnthalpy && q.mode <= kSuperheat && *q.p <= 0.0) {
    Refuse(q.status, "\npressure must be > 0 barA ");
  } else {
    flag = ConvertChecked(q, f, fluid);
  }

  const char *outside = "\nThe proposed initialization is out of the equation of state validity domain";
  if (*q.rho >= f.rhomax && *q.status != TPF_STATE_FATAL) Refuse(q.status, outside);
  if (*q.T > f.Tmax && *q.status != TPF_STATE_FATAL) Refuse(q.status, outside);
  *q.status = std::max(*q.status, flag);
  if (*q.status == TPF_STATE_FATAL) {
    c.state = TPF_STATE_FATAL;
    tpf::NoteStateRaised();
  }
}

// The run-time twin: a request the state cannot meet is a crossing the
// integrator locates; only a free evaluation reports it as an error.
template <class... Message>
void Impossible(int *status, const Message &...message) {
  const int crossing = 1;
  disloc_(&crossing);
  if (getofg_() == 0) Refuse(status, message...);
}

// Primes the cache of a source whose state was given by fraction or
// superheat, starting its temperature solve from T.
void PrimeSource(const Request &q) {
  double p = *q.p, rho = *q.rho;
  int state = 0;
  tpf_psource_(&q.component, &p, &rho, q.T, &state);
}

void RunTimeState(const Request &q) {
  *q.status = TPF_STATE_NORMAL;
  TpfComponent &c = tpf::ComponentOrExit(q.component, "tpf_fluid_state2_");
  const TpfFluid &f = tpf::FluidOfComponent(c, "tpf_fluid_state2_");
  const int fluid = c.fluid;
  switch (q.mode) {
    case kEnthalpy:
      // A memory no inversion has written yet (a source first asked after
      // the first evaluation) gets the same fresh start as at initialisation.
      if (!(c.ph_memory[0] > 0.0)) FreshMemory(f, c.ph_memory);
      *q.rho = 1.0 / InvertEnthalpy(q, c.ph_memory, fluid);
      Prime(q);
      break;
    case kTemperature:
      if (*q.T_given <= 0.0)
        Impossible(q.status, "\ntemperature must be > %g degC ", -kKelvinOffset);
      FromTemperature(q, fluid);
      break;
    case kVapourFraction:
      if (*q.p > CriticalPressure(fluid))
        Impossible(q.status,
                   "\nPressure is above the critical point.\n"
                   "This is not compatible with two-phase flow.\n");
      if (FractionOutOfRange(*q.x_given))
        Impossible(q.status, "\ngas mass fraction is not in the range [0 - 1] ");
      FromVapourFraction(q, fluid);
      PrimeSource(q);
      break;
    case kSuperheat:
      *q.T = *q.superheat_given + SaturationTemperature(q, fluid);
      FromSuperheat(q, fluid);
      PrimeSource(q);
      break;
    default:
      break;
  }
}

Request Gather(const double *p, double *h, double *T, double *x, double *superheat, double *rho,
               const double *h_given, const double *T_given, const double *x_given,
               const double *superheat_given, int mode, const int *component, int *status) {
  return {p,       h,       T,       x,    superheat,  rho,   h_given,
          T_given, x_given, superheat_given, mode, *component, status};
}

}  // namespace

extern "C" {

void tpf_init_fluid_state2_(const double *p, double *h, double *T, double *x, double *superheat,
                            double *rho, const double *h_given, const double *T_given,
                            const double *x_given, const double *superheat_given, const int *mode,
                            const int *component, int *status) {
  InitialState(Gather(p, h, T, x, superheat, rho, h_given, T_given, x_given, superheat_given,
                      *mode, component, status));
}

void tpf_init_fluid_state_(const double *p, double *h, double *T, double *x, double *superheat,
                           double *rho, const double *h_given, const double *T_given,
                           const double *x_given, const double *superheat_given, const int *mode,
                           const int *component, int *status) {
  const int from_one = *mode + 1;
  tpf_init_fluid_state2_(p, h, T, x, superheat, rho, h_given, T_given, x_given, superheat_given,
                         &from_one, component, status);
}

void tpf_fluid_state2_(const double *p, double *h, double *T, double *x, double *superheat,
                       double *rho, const double *h_given, const double *T_given,
                       const double *x_given, const double *superheat_given, const int *mode,
                       const int *component, int *status) {
  RunTimeState(Gather(p, h, T, x, superheat, rho, h_given, T_given, x_given, superheat_given,
                      *mode, component, status));
}

void tpf_fluid_state_(const double *p, double *h, double *T, double *x, double *superheat,
                      double *rho, const double *h_given, const double *T_given,
                      const double *x_given, const double *superheat_given, const int *mode,
                      const int *component, int *status) {
  const int from_one = *mode + 1;
  tpf_fluid_state2_(p, h, T, x, superheat, rho, h_given, T_given, x_given, superheat_given,
                    &from_one, component, status);
}

}  // extern "C"
