// Gas mixtures, made once at initialisation from gases already in the table.
// A mixture becomes an ordinary temperature-law entry of its own index: the
// mixture gas constant, the mole-fraction average of the species'
// heat-capacity polynomials, viscosity and conductivity laws fitted to
// Wilke's mixing rule over the mixture's range and, for species of one cubic
// equation of state, mixed coefficients a, b, m and the critical temperature
// that those coefficients imply.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "runtime/qorutils.h"
#include "tables/spline_services.h"
#include "th/gas.h"
#include "th/gases/gas_internal.h"
#include "th/gases/realgas_cubic.h"

using namespace qor::gas;

namespace {

constexpr int kMaxSpecies = 10;
constexpr int kGridPoints = 30;
// Species below this mole fraction leave the heat capacity and gas constant.
constexpr double kCountedFraction = 1e-10;
// Universal gas constant as the library has always used it (not CODATA).
constexpr double kGasConstant = 8.3145;

struct FreeDeleter {
  void operator()(double *p) const { std::free(p); }
};
using FitResult = std::unique_ptr<double, FreeDeleter>;

// The entry of a gas known to be created (re-read after every creation,
// which may move the array).
GasStruct &Entry(int gas) { return CurrentTable()->gases[gas - 1]; }

double SpeciesR(int gas) { return sagr_(&gas); }

// ---- Wilke's rule -----------------------------------------------------------

// A species taking part in a mixing rule: its gas index, mole fraction and
// gas constant.
struct Member {
  int gas;
  double x;
  double r;
};

enum class Transport { Viscosity, Conductivity };

// sum_i x_i v_i / sum_j x_j Phi_ij with q = r_j / r_i (the molar-mass ratio
// M_i / M_j) and Phi_ij = (1 + sqrt(v_i / v_j) q^e)^2 / sqrt(8 (1 + q)),
// e = -1/4 for the viscosity and +1/4 for the conductivity.
double Wilke(Transport property, double p, double T, const std::vector<Member> &members) {
  std::vector<double> v(members.size());
  for (size_t i = 0; i < members.size(); ++i) {
    int gas = members[i].gas;
    v[i] = property == Transport::Viscosity ? sagum_(&p, &T, &gas) : sagmal_(&p, &T, &gas);
  }
  const double e = property == Transport::Viscosity ? -0.25 : 0.25;
  double mix = 0.0;
  for (size_t i = 0; i < members.size(); ++i) {
    double d = 0.0;
    for (size_t j = 0; j < members.size(); ++j) {
      const double q = members[j].r / members[i].r;
      const double root = 1.0 + std::sqrt(v[i] / v[j]) * std::pow(q, e);
      d += members[j].x * root * root / std::sqrt(8.0 * (1.0 + q));
    }
    mix += members[i].x * v[i] / d;
  }
  return mix;
}

// The species of the standalone rules: those of mole fraction above 0.
std::vector<Member> PositiveMembers(const double *x, const int *species, int n) {
  std::vector<Member> members;
  for (int i = 0; i < n; ++i)
    if (x[i] > 0.0) members.push_back({species[i], x[i], SpeciesR(species[i])});
  return members;
}

// ---- Species and fractions --------------------------------------------------

// One species of a creation call: its checked gas index, normalised mass
// fraction y and mole fraction x.
struct Species {
  int gas;
  double y;
  double x;
};

// The three lines of a fraction sum of 0 or less; the first species then
// stands for the whole mixture.
void WarnNoFractions(int g, int count, double sum, int firstGas) {
  qorfprintf(stderr, "\nWarning in gas mixture of PN gas with index %d:\n", g);
  qorfprintf(stderr,
             "\nsum of mass fractions of all %d species is negative or null (%f <= 0) which is "
             "not allowed.\n",
             count, sum);
  qorfprintf(stderr,
             "\nmass fraction of first specie (index %d) has been arbitrarily set to 1. All other "
             "mass fractions have been arbitrarily set to 0.\n",
             firstGas);
}

// y = w / sum w; x = y r / sum y r over the species of y not 0. species[0]
// is the first species, which the fallback keeps alone.
void SetFractions(std::vector<Species> &species, const double *w, int g, int countInMessage) {
  double sum = 0.0;
  for (size_t i = 0; i < species.size(); ++i) sum += w[i];
  if (sum <= 0.0) {
    WarnNoFractions(g, countInMessage, sum, species[0].gas);
    for (Species &s : species) s.y = s.x = 0.0;
    species[0].y = species[0].x = 1.0;
    return;
  }
  double yr = 0.0;
  for (size_t i = 0; i < species.size(); ++i) {
    species[i].y = w[i] / sum;
    if (species[i].y != 0.0) yr += species[i].y * SpeciesR(species[i].gas);
  }
  for (Species &s : species) s.x = s.y != 0.0 ? s.y * SpeciesR(s.gas) / yr : 0.0;
}

// ---- Transport laws ---------------------------------------------------------

struct TransportLaws {
  double tmid;
  double mu0;
  double lam0;
  FitResult mu;   // log10(mu / mu0) over T - tmid
  FitResult lam;  // lam / lam0 over T - tmid
};

[[noreturn]] void CannotFit(int g, double tlo, double thi) {
  qorfprintf(stderr, "\nGas mixture %d: its transport laws cannot be fitted over [%g K, %g K].\n",
             g, tlo, thi);
  EndRun(1);
}

// Samples the mixture at the 30 points Tlo + k (Thi - Tlo)/30, k = 0..29,
// takes mu0 and lam0 at the mid temperature (the grid point k = 15) and fits
// parabolas in T - Tmid. A range without width cannot be fitted.
template <class Sample>
TransportLaws FitTransport(int g, double tlo, double thi, Sample &&sample) {
  if (!(thi > tlo)) CannotFit(g, tlo, thi);
  double T[kGridPoints], mu[kGridPoints], lam[kGridPoints];
  for (int k = 0; k < kGridPoints; ++k) {
    T[k] = tlo + k * (thi - tlo) / kGridPoints;
    sample(T[k], mu[k], lam[k]);
  }
  TransportLaws laws{(tlo + thi) / 2.0, 0.0, 0.0, nullptr, nullptr};
  const int count = kGridPoints, extrapolate = 1;
  int interval = -2;  // no interval yet: located afresh
  laws.mu0 = linter_(&laws.tmid, T, mu, &count, &interval, &extrapolate);
  interval = -2;
  laws.lam0 = linter_(&laws.tmid, T, lam, &count, &interval, &extrapolate);
  double dT[kGridPoints];
  for (int k = 0; k < kGridPoints; ++k) {
    dT[k] = T[k] - laws.tmid;
    mu[k] = std::log10(mu[k] / laws.mu0);
    lam[k] = lam[k] / laws.lam0;
  }
  int status = 0;
  laws.mu.reset(Polyfit(dT, mu, kGridPoints, 2, &status));
  laws.lam.reset(Polyfit(dT, lam, kGridPoints, 2, &status));
  if (laws.mu == nullptr || laws.lam == nullptr) CannotFit(g, tlo, thi);
  return laws;
}

// ---- The mixture entry ------------------------------------------------------

// Everything both creation calls store alike: range, gas constant and
// transport laws of a temperature-law gas.
void FillEntry(GasStruct &m, int g, double p, double tlo, double thi, double r,
               const TransportLaws &laws) {
  std::snprintf(m.name, GAS_NAME_SIZE, "gas mixture %d", g);
  m.cpdeg = 4;
  m.pref = p;
  m.tref = laws.tmid;
  *m.r = r;
  *m.mmol = kGasConstant / r;
  *m.mu0 = laws.mu0;
  *m.lam0 = laws.lam0;
  m.valtmin = tlo;
  m.valtmax = thi;
  const double *mu = laws.mu.get();
  const double *lam = laws.lam.get();
  *m.mua = mu[0];
  *m.mub = mu[1];
  *m.muc = mu[2];
  *m.lama = lam[0];
  *m.lamb = lam[1];
  *m.lamc = lam[2];
  m.defkind = GAS_DEF_TEMPERATURE_LAWS;
  m.vlast = 1.0;
  m.eostmin = m.eostmax = m.cptref = 0.0;
}

// Mole-fraction average of the coefficients (they are per unit of each
// species' r, so cp_mix / r_mix = sum x_i cp_i / r_i), and the range: the
// lowest cptmin, the highest switch temperature, and Thi as cptmax as soon
// as a species reaches beyond the first species' cptmax.
void MixHeatCapacity(GasStruct &m, const std::vector<Species> &species) {
  const GasStruct &first = Entry(species[0].gas);
  m.cptmin = first.cptmin;
  m.cptmax = first.cptmax;
  m.cptmid = first.cptmid;
  for (int k = 0; k < 14; ++k) m.cpcoef[k] = 0.0;
  for (const Species &s : species) {
    if (!(s.x > kCountedFraction)) continue;
    const GasStruct &e = Entry(s.gas);
    for (int k = 0; k < 14; ++k) m.cpcoef[k] += s.x * e.cpcoef[k];
    if (e.cptmin < m.cptmin) m.cptmin = e.cptmin;
    if (e.cptmax > m.cptmax) m.cptmax = m.valtmax;
    if (e.cptmid > m.cptmid) m.cptmid = e.cptmid;
  }
}

// ---- Perfect-gas mixture ----------------------------------------------------

void RejectTwoPhaseSpecies(int g, const std::vector<Species> &species) {
  for (const Species &s : species) {
    if (!(s.x > kCountedFraction) || Entry(s.gas).eos != GAS_EOS_TWO_PHASE_FLUID) continue;
    qorfprintf(stderr, "\nError in pneumatic data of gas mixture %d.\n", g);
    qorfprintf(stderr,
               "\nSubmodel PNGM01 cannot be used with real gas %d because its equation of state "
               "(TPF properties) is not handled for gas mixtures.\n",
               s.gas);
    EndRun(1);
  }
}

// ---- Mixture of one equation of state -----------------------------------

// Every species must be created, share the first one's equation of state,
// and not be a gas of the two-phase library.
std::vector<Species> CheckedSpecies(const int *indices, int n, int g) {
  if (n < 1 || n > kMaxSpecies) {
    qorfprintf(stderr, "\nGas mixture %d: %d species given, 1 to %d allowed.\n", g, n,
               kMaxSpecies);
    EndRun(1);
  }
  std::vector<Species> species(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    species[i].gas = indices[i];
    sagck_(&species[i].gas);
  }
  const int eos = Entry(species[0].gas).eos;
  for (const Species &s : species) {
    const int own = Entry(s.gas).eos;
    if (own == eos && own != GAS_EOS_TWO_PHASE_FLUID) continue;
    qorfprintf(stderr, "\nError in gas mixture of PN gas with index %d:\n", g);
    if (own != eos)
      qorfprintf(stderr,
                 "\nall species in the mixture should have the same equation of state, which is "
                 "not the case for specie #%d.\n",
                 s.gas);
    else
      qorfprintf(stderr,
                 "\nSubmodel PNGM001 cannot be used with real gas %d because its equation of "
                 "state (TPF properties) is not handled for gas mixtures.\n",
                 s.gas);
    EndRun(1);
  }
  return species;
}

// The coefficients a, b, m, Tc of a species; a species of a cubic code that
// carries none cannot be mixed.
const double *SpeciesCoefficients(int gas) {
  const double *block = CoefficientBlock(Entry(gas), gas);
  if (block != nullptr) return block;
  qorfprintf(stderr, "\nGas %d has no cubic equation-of-state coefficients to mix.\n", gas);
  EndRun(1);
}

// Once per call: species whose critical temperature reaches twice the first
// one's make the cubic mixture stiff to solve.
void WarnCriticalTemperatures(int g, const std::vector<Species> &species) {
  const double tc0 = SpeciesCoefficients(species[0].gas)[3];
  for (size_t i = 1; i < species.size(); ++i) {
    if (SpeciesCoefficients(species[i].gas)[3] < 2.0 * tc0) continue;
    qorfprintf(stderr,
               "Mixture index %d does mix gas species having really different critical "
               "temperature\n",
               g);
    qorfprintf(stderr,
               "This could lead to trouble in computed mixture properties and/or slow down "
               "drastically computations time.\n");
    qorfprintf(stderr, "This warning will not be again displayed.\n");
    return;
  }
}

// Mixed a (by mass), b (by mass), m (from the mole-averaged acentric
// factor) and the critical temperature they imply; the validity domain is
// the one all species' equations of state share.
void MixCubic(int g, const std::vector<Species> &species, double rMix) {
  std::vector<int> gases;
  std::vector<double> y, x;
  for (const Species &s : species) {
    gases.push_back(s.gas);
    y.push_back(s.y);
    x.push_back(s.x);
  }
  const int n = static_cast<int>(species.size());
  GasStruct &m = Entry(g);
  m.eosblock = static_cast<double *>(std::calloc(6, sizeof(double)));
  if (m.eosblock == nullptr) MemoryError("sagcmxp2");
  m.eoscoef = m.eosblock;
  WarnCriticalTemperatures(g, species);
  const double a = sag_mixing_rule_a_(y.data(), gases.data(), &n);
  const double b = sag_mixing_rule_b_(y.data(), gases.data(), &n);
  const double w = sag_mixing_rule_w_(x.data(), gases.data(), &n);
  m.eoscoef[0] = a;
  m.eoscoef[1] = b;
  m.eoscoef[2] = sag_mixt_m_(&w, &g);
  m.eoscoef[3] = sag_mixt_tc_(&a, &b, &rMix, &g);

  m.eostmin = -1e300;
  m.eostmax = 1e300;
  for (int gas : gases) {
    const GasStruct &e = Entry(gas);
    if (e.eostmin > m.eostmin) m.eostmin = e.eostmin;
    if (e.eostmax < m.eostmax) m.eostmax = e.eostmax;
  }
  if (m.eostmax <= m.eostmin) {
    qorfprintf(stderr, "\nThe gas mixture index %d couldn't be resolved\n", g);
    qorfprintf(stderr,
               "\nA common validity domain in temperature for all the compounds can not be "
               "defined.\n");
    EndRun(1);
  }
}

// The mixture's equation-of-state code; a mixture index that is not a gas
// ends the run with the index check's messages.
int MixtureEos(const int *g) {
  int index = *g;
  return CreatedGas(&index).eos;
}

[[noreturn]] void NotForThisEos(const char *what, int eos, int g) {
  qorfprintf(stderr,
             "Calculation of the %s of a mixture is not implemented for the selected eos (eos = "
             "%d, mixture %d).",
             what, eos, g);
  qorfprintf(stderr, "Fatal error.");
  EndRun(1);
}

// A coefficient rule over all n species: f_i times a per-species value.
template <class Value>
double SumOver(const double *f, const int *species, const int *n, Value &&value) {
  double sum = 0.0;
  for (int i = 0; i < *n; ++i) {
    int gas = species[i];
    sum += f[i] * value(CreatedGas(&gas), gas);
  }
  return sum;
}

}  // namespace

extern "C" double sag_mixing_rule_a_(const double *f, const int *species, const int *n) {
  const double root = SumOver(f, species, n, [](const GasStruct &, int gas) {
    return std::sqrt(SpeciesCoefficients(gas)[0]);
  });
  return root * root;
}

extern "C" double sag_mixing_rule_b_(const double *f, const int *species, const int *n) {
  return SumOver(f, species, n,
                 [](const GasStruct &, int gas) { return SpeciesCoefficients(gas)[1]; });
}

extern "C" double sag_mixing_rule_w_(const double *f, const int *species, const int *n) {
  return SumOver(f, species, n, [](const GasStruct &e, int) { return e.omega; });
}

extern "C" double sag_mixing_rule_mu_(const double *p, const double *T, const double *x,
                                      const int *species, const int *n) {
  return Wilke(Transport::Viscosity, *p, *T, PositiveMembers(x, species, *n));
}

extern "C" double sag_mixing_rule_lam_(const double *p, const double *T, const double *x,
                                       const int *species, const int *n) {
  return Wilke(Transport::Conductivity, *p, *T, PositiveMembers(x, species, *n));
}

// Inverts the single-gas coefficient formulas: Tc = k a / (r b), to the
// power 2/3 for Redlich-Kwong, whose a carries Tc^2.5.
extern "C" double sag_mixt_tc_(const double *a, const double *b, const double *r, const int *g) {
  const int eos = MixtureEos(g);
  const double ratio = *a / (*r * *b);
  switch (eos) {
    case GAS_EOS_VAN_DER_WAALS:
      return 0.2962962962962963 * ratio;
    case GAS_EOS_REDLICH_KWONG:
      return std::pow(0.20267685355468126 * ratio, 2.0 / 3.0);
    case GAS_EOS_SOAVE_REDLICH_KWONG:
      return 0.20267685355468126 * ratio;
    case GAS_EOS_PENG_ROBINSON:
      return 0.17014439140883747 * ratio;
    default:
      NotForThisEos("critical temperature", eos, *g);
  }
}

extern "C" double sag_mixt_m_(const double *w, const int *g) {
  const int eos = MixtureEos(g);
  const double omega = *w;
  switch (eos) {
    case GAS_EOS_VAN_DER_WAALS:
    case GAS_EOS_REDLICH_KWONG:
      return 0.0;
    case GAS_EOS_SOAVE_REDLICH_KWONG:
      return 0.48 + 1.574 * omega - 0.176 * omega * omega;
    case GAS_EOS_PENG_ROBINSON:
      return 0.37464 + 1.54226 * omega - 0.26992 * omega * omega;
    default:
      NotForThisEos("\"m\" term", eos, *g);
  }
}

extern "C" void sagcmxp_(const double *data, const int *index) {
  const int g = index[0];
  const double p = data[10], tlo = data[11], thi = data[12];
  // Slot 1 gives the heat-capacity range even when its fraction is 0.
  int first = index[1];
  CreatedGas(&first);

  std::vector<Species> species(kMaxSpecies);
  for (int i = 0; i < kMaxSpecies; ++i) species[i].gas = index[1 + i];
  species[0].gas = first;
  SetFractions(species, data, g, kMaxSpecies);
  RejectTwoPhaseSpecies(g, species);

  std::vector<Member> members;
  double inverseR = 0.0;
  for (const Species &s : species) {
    if (s.y == 0.0) continue;
    const double r = SpeciesR(s.gas);
    members.push_back({s.gas, s.x, r});
    if (s.x > kCountedFraction) inverseR += s.x / r;
  }
  const TransportLaws laws = FitTransport(g, tlo, thi, [&](double T, double &mu, double &lam) {
    mu = Wilke(Transport::Viscosity, p, T, members);
    lam = Wilke(Transport::Conductivity, p, T, members);
  });

  sagcgp_(g);
  GasStruct &m = Entry(g);
  FillEntry(m, g, p, tlo, thi, 1.0 / inverseR, laws);
  MixHeatCapacity(m, species);
  m.eos = GAS_EOS_PERFECT;
}

extern "C" void sagcmxp2_(const double *massFractions, const int *indices, const double *p,
                          const int *n, const int *g) {
  const int mixture = *g;
  std::vector<Species> species = CheckedSpecies(indices, *n, mixture);
  SetFractions(species, massFractions, mixture, *n);
  double rMix = 0.0;
  for (const Species &s : species)
    if (s.y != 0.0) rMix += s.y * SpeciesR(s.gas);

  const int eos = Entry(species[0].gas).eos;
  sagcgp_(mixture);
  Entry(mixture).eos = eos;

  double tlo = -1e6, thi = 1e6;
  for (const Species &s : species) {
    if (!(s.y > 0.0)) continue;
    const GasStruct &e = Entry(s.gas);
    if (e.valtmin > tlo) tlo = e.valtmin;
    if (e.valtmax < thi) thi = e.valtmax;
  }
  std::vector<double> x;
  std::vector<int> gases;
  for (const Species &s : species) {
    x.push_back(s.x);
    gases.push_back(s.gas);
  }
  const TransportLaws laws = FitTransport(mixture, tlo, thi, [&](double T, double &mu, double &lam) {
    mu = sag_mixing_rule_mu_(p, &T, x.data(), gases.data(), n);
    lam = sag_mixing_rule_lam_(p, &T, x.data(), gases.data(), n);
  });

  GasStruct &m = Entry(mixture);
  FillEntry(m, mixture, *p, tlo, thi, rMix, laws);
  MixHeatCapacity(m, species);
  if (eos != GAS_EOS_PERFECT) MixCubic(mixture, species, rMix);
}
