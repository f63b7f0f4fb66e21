// State setter: reads a thermodynamic state of a two-phase fluid as one of
// eight pairs of signals, works out the whole state and returns it as another
// of the same pairs. Settings that need saturation ("P+deltaT", "P+x",
// "T+x") cannot go beyond the critical point: the state is put on it at every
// evaluation, with a warning printed once per instance. Single-phase states
// carry a vapour mass fraction just outside [0, 1] (-1e-12 or
// 1.000000000001), so that the library calls that follow take them as
// single-phase.
#include "circuit/submodels/store_memory.h"
#include "circuit/submodels/submodels.h"
#include "circuit/submodels/twophase_support.h"
#include "runtime/qorutils.h"
#include "tpf/tpf_core.h"

using qorcircuit::CheckFrame;

namespace {

enum Integer { kFluid, kInput, kOutput };
// Real store: the critical point (Pa, m**3/kg, K), then the memory of the
// (p, h) and (p, s) inversions.
enum Store { kPc, kVc, kTc, kInversion };
constexpr int kInversionSize = 4;  // {v, T, p, h or s}
// Integer store: the phase hint of the (p, T) look-ups and the marks that a
// setting's warning was printed.
enum Marks { kPhase = 1, kMarkPx = 5, kMarkPdT = 6, kMarkTx = 7 };

enum Setting { kPRho = 1, kPT, kPH, kPdT, kPx, kPS, kTRho, kTx };

constexpr double kKelvin = 273.15;
constexpr double kLiquidSide = -1e-12;
constexpr double kVapourSide = 1.000000000001;

// The state worked out, SI inside: p Pa, T K, enthalpy J/kg, entropy
// J/(kg K); the temperatures published in degC.
struct State {
  double p = 0, T = 0, rho = 0, h = 0, s = 0, x = 0;
  double TdegC = 0;     // temperature, degC
  double superheat = 0; // K
  double TsatC = 0;     // saturation temperature, degC
  double pRef = 0;      // the pressure, or the critical one at or above it (Pa)
};

class Setter {
 public:
  Setter(int instance, int *IP, double *RS, int *IS)
      : instance_(instance), fluid_(&IP[kFluid]), RS_(RS), IS_(IS) {}

  // The state from the input pair; false for a setting that is not coded.
  bool Read(int setting, double in1, double in2, State &st);
  void PlaceAgainstSaturation(State &st);
  void EnergyAndEntropy(State &st) const;

 private:
  double pc() const { return RS_[kPc]; }
  double vc() const { return RS_[kVc]; }
  double Tc() const { return RS_[kTc]; }
  double VolumeAt(double p, double T) const {
    int warning = 0;
    return tpf_pt_to_v_(&p, &T, &IS_[kPhase], &warning, fluid_);
  }
  double SaturationTemperature(double p, double x) const {
    double v, Tsat;
    tpf_px_to_vt_(&p, &x, &v, &Tsat, fluid_);
    return Tsat;
  }
  // The once-only lines of a clamped setting: only in an output evaluation,
  // and only while the setting's mark is 0.
  bool FirstPrinting(int mark) const {
    if (!isprint_() || IS_[mark] != 0) return false;
    IS_[mark] = 1;
    return true;
  }
  void WarnPressure(int mark, const char *choice, double input) const;
  void WarnTemperature(double input) const;

  int instance_;
  const int *fluid_;
  double *RS_;
  int *IS_;
  double rho_v_ = 0, rho_l_ = 0;  // saturated densities at T, for a mixture
};

void Setter::WarnPressure(int mark, const char *choice, double input) const {
  if (!FirstPrinting(mark)) return;
  qorfprintf(stderr,
             "Pressure cannot overcome critical pressure when setting thermodynamical state with \"%s\" choice\n",
             choice);
  qorfprintf(stderr, "=> pressure at port 2 reset to PCRITA = %f barA (instead of input signal = %f barA)\n",
             pc() / 1e5, input);
  qorcircuit::WarnOnce("TPFGTR00", instance_, qortim_());
}

void Setter::WarnTemperature(double input) const {
  if (!FirstPrinting(kMarkTx)) return;
  qorfprintf(stderr,
             "Temperature cannot overcome critical temperature when setting thermodynamical state with \"T+x\" choice\n");
  qorfprintf(stderr,
             "=> pressure at port 2 reset to PCRITA = %f barA and density at port 1 reset to rhocrit = %f kg/m**3\n",
             pc() / 1e5, 1.0 / vc());
  qorfprintf(stderr, "(which corresponds to Tcrit = %f degC instead of input signal = %f degC\n",
             Tc() - kKelvin, input);
  qorcircuit::WarnOnce("TPFGTR00", instance_, qortim_());
}

bool Setter::Read(int setting, double in1, double in2, State &st) {
  int unused = 0;
  const int fromStart = 1, noStart = 0;
  switch (setting) {
    case kPRho: {
      st.p = in1 * 1e5;
      st.rho = in2;
      double start = 0.0;
      st.T = tpf_pv_to_t_(&st.p, &st.rho, &start, &noStart, &unused, fluid_);
      st.TdegC = st.T - kKelvin;
      return true;
    }
    case kPT:
      st.p = in1 * 1e5;
      st.TdegC = in2;
      st.T = in2 + kKelvin;
      st.rho = 1.0 / VolumeAt(st.p, st.T);
      return true;
    case kPH:
    case kPS: {
      st.p = in1 * 1e5;
      const double given = in2 * 1000.0;
      double v, T;
      if (setting == kPH)
        tpf_ph_to_tv_(&st.p, &given, &v, &T, &RS_[kInversion], fluid_);
      else
        tpf_ps_to_tv_(&st.p, &given, &v, &T, &RS_[kInversion], fluid_);
      st.rho = 1.0 / v;
      st.T = tpf_pv_to_t_(&st.p, &st.rho, &T, &fromStart, &unused, fluid_);
      st.TdegC = st.T - kKelvin;
      return true;
    }
    case kPdT: {
      st.p = in1 * 1e5;
      st.superheat = in2;
      st.x = in2 > 0.0 ? 1.0 : 0.0;
      if (st.p > pc()) {
        st.p = pc();
        st.T = Tc() + st.superheat;
        st.TsatC = Tc() - kKelvin;
        WarnPressure(kMarkPdT, "P+deltaT", in1);
      } else {
        const double Tsat = SaturationTemperature(st.p, st.x);
        st.T = Tsat + st.superheat;
        st.TsatC = Tsat - kKelvin;
      }
      st.TdegC = st.T - kKelvin;
      st.rho = 1.0 / VolumeAt(st.p, st.T);
      return true;
    }
    case kPx: {
      st.p = in1 * 1e5;
      st.x = in2;
      double v;
      if (st.p > pc()) {
        st.p = pc();
        st.T = Tc();
        v = vc();
        WarnPressure(kMarkPx, "P+x", in1);
      } else {
        tpf_px_to_vt_(&st.p, &st.x, &v, &st.T, fluid_);
      }
      st.TdegC = st.T - kKelvin;
      st.rho = 1.0 / v;
      return true;
    }
    case kTRho: {
      st.TdegC = in1;
      st.T = in1 + kKelvin;
      st.rho = in2;
      const double v = 1.0 / st.rho;
      st.p = tpf_vt_to_p_(&st.pRef, &v, &st.T, fluid_);
      return true;
    }
    case kTx:
      st.TdegC = in1;
      st.T = in1 + kKelvin;
      if (st.T > Tc()) {
        st.p = pc();
        st.T = Tc();
        st.TdegC = Tc() - kKelvin;
        st.rho = 1.0 / vc();
        st.x = 0.0;
        WarnTemperature(in1);
      } else {
        st.x = in2;
        double rho_v, rho_l;
        tpf_sat2_t_(&st.T, &st.x, &rho_v, &rho_l, &st.pRef, fluid_);
        st.rho = 1.0 / (1.0 / rho_l + st.x * (1.0 / rho_v - 1.0 / rho_l));
        st.p = st.pRef;
      }
      return true;
    default:
      return false;
  }
}

void Setter::PlaceAgainstSaturation(State &st) {
  if (st.p >= pc()) {
    st.TsatC = Tc() - kKelvin;
    st.x = st.rho < 1.0 / vc() ? kVapourSide : kLiquidSide;
    st.superheat = st.T - Tc();
    st.pRef = pc();
    return;
  }
  if (st.T >= Tc()) {
    st.x = kVapourSide;
  } else {
    double psat;
    tpf_sat3_t_(&st.T, &rho_v_, &rho_l_, &psat, fluid_);
    st.x = (rho_l_ - st.rho) / (rho_l_ - rho_v_) * rho_v_ / st.rho;
  }
  if (st.x < 0.0 || st.x > 1.0) {
    st.x = st.x < 0.0 ? kLiquidSide : kVapourSide;
    const double Tsat = SaturationTemperature(st.p, st.x);
    st.TsatC = Tsat - kKelvin;
    st.superheat = st.T - Tsat;
  } else {
    st.superheat = 0.0;
    st.TsatC = st.T - kKelvin;
  }
  st.pRef = st.p;
}

void Setter::EnergyAndEntropy(State &st) const {
  if (st.x < 0.0 || st.x > 1.0) {
    st.h = tpf_h_2_(&st.rho, &st.T, fluid_);
    st.s = tpf_s_2_(&st.rho, &st.T, fluid_);
    return;
  }
  // A mixture: the saturated phases at T were found when it was placed.
  double rho, T;
  const int unused = 0;
  st.h = tpf_px_h_(&st.p, &st.x, &rho, &T, &unused, fluid_);
  st.s = (1.0 - st.x) * tpf_s_2_(&rho_l_, &st.T, fluid_) + st.x * tpf_s_2_(&rho_v_, &st.T, fluid_);
}

// The second output of an output setting, in its published unit.
double SecondOutput(int setting, const State &st) {
  switch (setting) {
    case kPRho:
    case kTRho: return st.rho;
    case kPT: return st.TdegC;
    case kPH: return st.h * 0.001;
    case kPdT: return st.superheat;
    case kPx:
    case kTx: return st.x;
    case kPS: return st.s * 0.001;
    default: return 0.0;
  }
}

}  // namespace

extern "C" {

void tpfgtr00in_(int *n, int *IP, double *RS, int *IS) {
  CheckFrame frame("TPFGTR00", *n);
  const int fluid = qorcircuit::ResolveFluid(frame, &IP[kFluid]);
  if (qorcircuit::OutsideFluidRange(fluid)) frame.Fail("\nindex of fluid must be in range [1..99].\n");
  if (IP[kInput] < kPRho || IP[kInput] > kTx)
    frame.Fail("\nthermodynamics setting at input must be in range [1..8].\n");
  if (IP[kOutput] < kPRho || IP[kOutput] > kTx)
    frame.Fail("\nthermodynamics setting at output must be in range [1..8].\n");
  frame.Finish();
  IS[kMarkPx] = IS[kMarkPdT] = IS[kMarkTx] = 0;
  tpf_crit_(&RS[kPc], &RS[kVc], &RS[kTc], &IP[kFluid]);
  qorcircuit::KeepStoreMemory(&RS[kInversion], kInversionSize);
}

void tpfgtr00_(int *n, double *out2, double *out1, double *in1, double *in2, double *P, double *T,
               double *D, double *h, double *s, double *x, double *dTsat, double *Tsat, double *Pc,
               int *IP, double *RS, int *IS) {
  Setter setter(*n, IP, RS, IS);
  State st;
  if (!setter.Read(IP[kInput], *in1, *in2, st)) {
    qorfprintf(stderr, "thermoSetting34 = %d is not yet coded.\n", IP[kInput]);
    CheckFrame frame("TPFGTR00", *n);
    frame.Raise(CheckFrame::kFatal);
    frame.Finish();
    return;
  }
  setter.PlaceAgainstSaturation(st);
  setter.EnergyAndEntropy(st);

  const int output = IP[kOutput];
  *out1 = output >= kTRho ? st.TdegC : st.p * 1e-5;
  *out2 = SecondOutput(output, st);
  *P = st.p / 1e5;
  *T = st.TdegC;
  *D = st.rho;
  *h = st.h / 1000.0;
  *s = st.s / 1000.0;
  *x = st.x;
  *dTsat = st.superheat;
  *Tsat = st.TsatC;
  *Pc = st.pRef / 1e5;
}

}  // extern "C"
