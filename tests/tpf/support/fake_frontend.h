// Analytic fluids behind the front-end services of the transport engines.
//
// A FakeFrontend puts a van der Waals fluid (an ideal gas when a = b = 0)
// with a constant cv and a simple viscosity in force for the transport
// engines, counts every service it answers, and restores the table it
// replaced when it goes out of scope. The fluid, slot and component indices
// the engines pass are recorded, not used.
//
//   qortest::FakeFrontend fake(qortest::FakeFluid::VanDerWaals(Rs, Tc, pc, cv));
//   lam_crit_(&T, &rho, &fluid, &slot);
//   fake.calls.cv;                          // how often cv was asked
//   fake.fluid.cachedViscosity = 2e-5;      // the component's cache answers this
//   fake.fluid.dome = {rho_v, rho_l, psat}; // a saturation state at every T
//
// p = rho Rs T / (1 - b rho) - a rho^2, so
//   (dp/drho)_T = Rs T / (1 - b rho)^2 - 2 a rho,  (dp/dv)_T = -rho^2 (dp/drho)_T,
//   (dp/dT)_v = rho Rs / (1 - b rho),  cp = cv + T (dp/dT)^2 / (rho^2 (dp/drho)_T),
//   a_res / (Rs T) = -ln(1 - b rho) - a rho / (Rs T),  z = 1 / (1 - b rho) - a rho / (Rs T),
// and the critical point is Tc = 8 a / (27 b Rs), pc = a / (27 b^2), rhoc = 1 / (3 b).
// Viscosity: mu = mu0 sqrt(T / 300 K) + mu1 rho.
//
// Header-only, like the other support files. One fake at a time.
#ifndef QOR_TEST_TPF_FAKE_FRONTEND_H
#define QOR_TEST_TPF_FAKE_FRONTEND_H

#include <cmath>
#include <optional>

#include "tpf/transport/frontend_services.h"

namespace qortest {

struct FakeDome {
  double rho_v, rho_l, psat;  // kg/m3, kg/m3, Pa
};

struct FakeFluid {
  double Rs = 0.0;         // J/(kg K)
  double a = 0.0;          // Pa m6/kg2
  double b = 0.0;          // m3/kg
  double cv = 700.0;       // J/(kg K), also the ideal-gas cv
  double mu0 = 1.5e-5;     // Pa s at 300 K and zero density
  double mu1 = 2.0e-8;     // Pa s per kg/m3
  // What the component's viscosity cache answers; the fluid's own viscosity
  // at the state when unset.
  std::optional<double> cachedViscosity;
  // The saturated state that tpf_sat1_t_ reports at every temperature; a
  // fluid without one reports its density as both phases and x = 1.
  std::optional<FakeDome> dome;

  static FakeFluid IdealGas(double Rs, double cv = 700.0) {
    FakeFluid f;
    f.Rs = Rs;
    f.cv = cv;
    return f;
  }
  // The van der Waals fluid of a given critical temperature (K) and pressure (Pa).
  static FakeFluid VanDerWaals(double Rs, double Tc, double pc, double cv = 700.0) {
    FakeFluid f = IdealGas(Rs, cv);
    f.a = 27.0 * Rs * Rs * Tc * Tc / (64.0 * pc);
    f.b = Rs * Tc / (8.0 * pc);
    return f;
  }
  double CriticalDensity() const { return 1.0 / (3.0 * b); }

  double DpDrho(double rho, double T) const {
    const double d = 1.0 - b * rho;
    return Rs * T / (d * d) - 2.0 * a * rho;
  }
  double DpDt(double rho) const { return rho * Rs / (1.0 - b * rho); }
  double Cp(double rho, double T) const {
    const double dpdt = DpDt(rho);
    return cv + T * dpdt * dpdt / (rho * rho * DpDrho(rho, T));
  }
  double Viscosity(double rho, double T) const { return mu0 * std::sqrt(T / 300.0) + mu1 * rho; }
};

struct FakeCalls {
  int dpdrho = 0, dpdrho_2 = 0, dpdv_2 = 0, dpdt = 0, dpdt_2 = 0, cv = 0, cp = 0, fres = 0, z = 0,
      cv_ideal = 0, mu = 0, mu_1p = 0, mu1p = 0, mu2p = 0, sat1_t = 0;
  int Heat() const { return cv + cp; }
  int Viscosities() const { return mu + mu_1p + mu1p + mu2p; }
};

class FakeFrontend {
 public:
  FakeFluid fluid;
  FakeCalls calls;
  int lastFluid = -1, lastSlot = -1, lastComponent = -1;

  explicit FakeFrontend(const FakeFluid &f)
      : fluid(f), previous_(tpf::transport::ReplaceFrontend(Services())) {
    Active() = this;
  }
  ~FakeFrontend() {
    tpf::transport::ReplaceFrontend(previous_);
    Active() = nullptr;
  }
  FakeFrontend(const FakeFrontend &) = delete;
  FakeFrontend &operator=(const FakeFrontend &) = delete;

 private:
  tpf::transport::FrontendServices previous_;

  static FakeFrontend *&Active() {
    static FakeFrontend *active = nullptr;
    return active;
  }
  static FakeFrontend &ByFluid(int &counter, const int *fluid) {
    FakeFrontend &f = *Active();
    ++counter;
    f.lastFluid = *fluid;
    return f;
  }
  static FakeFrontend &BySlot(int &counter, const int *slot) {
    FakeFrontend &f = *Active();
    ++counter;
    f.lastSlot = *slot;
    return f;
  }

  static tpf::transport::FrontendServices Services() {
    tpf::transport::FrontendServices s{};
    s.dpdrho = [](const double *v, const double *T, const int *i) {
      return ByFluid(Active()->calls.dpdrho, i).fluid.DpDrho(1.0 / *v, *T);
    };
    s.dpdrho_2 = [](const double *rho, const double *T, const int *i) {
      return ByFluid(Active()->calls.dpdrho_2, i).fluid.DpDrho(*rho, *T);
    };
    s.dpdv_2 = [](const double *rho, const double *T, const int *i) {
      return -*rho * *rho * ByFluid(Active()->calls.dpdv_2, i).fluid.DpDrho(*rho, *T);
    };
    s.dpdt = [](const double *v, const double *, const int *i) {
      return ByFluid(Active()->calls.dpdt, i).fluid.DpDt(1.0 / *v);
    };
    s.dpdt_2 = [](const double *rho, const double *, const int *i) {
      return ByFluid(Active()->calls.dpdt_2, i).fluid.DpDt(*rho);
    };
    s.cv = [](const double *, const double *, const int *i) {
      return ByFluid(Active()->calls.cv, i).fluid.cv;
    };
    s.cp = [](const double *v, const double *T, const int *i) {
      return ByFluid(Active()->calls.cp, i).fluid.Cp(1.0 / *v, *T);
    };
    s.fres = [](const double *rho, const double *T, const int *slot) {
      const FakeFluid &f = BySlot(Active()->calls.fres, slot).fluid;
      return -std::log(1.0 - f.b * *rho) - f.a * *rho / (f.Rs * *T);
    };
    s.z = [](const double *rho, const double *T, const int *slot) {
      const FakeFluid &f = BySlot(Active()->calls.z, slot).fluid;
      return 1.0 / (1.0 - f.b * *rho) - f.a * *rho / (f.Rs * *T);
    };
    s.cv_ideal = [](const double *, const int *slot) {
      return BySlot(Active()->calls.cv_ideal, slot).fluid.cv;
    };
    s.mu = [](const double *, const double *v, const double *T, const double *, const int *i) {
      return ByFluid(Active()->calls.mu, i).fluid.Viscosity(1.0 / *v, *T);
    };
    s.mu_1p = [](const double *rho, const double *T, const int *component) {
      FakeFrontend &f = *Active();
      ++f.calls.mu_1p;
      f.lastComponent = *component;
      return f.fluid.cachedViscosity.value_or(f.fluid.Viscosity(*rho, *T));
    };
    s.mu1p = [](const double *rho, const double *T, const int *i) {
      return ByFluid(Active()->calls.mu1p, i).fluid.Viscosity(*rho, *T);
    };
    s.mu2p = [](const double *rho_a, const double *rho_b, const double *T, double *mu_a,
                double *mu_b, const int *i) {
      const FakeFluid &f = ByFluid(Active()->calls.mu2p, i).fluid;
      *mu_a = f.Viscosity(*rho_a, *T);
      *mu_b = f.Viscosity(*rho_b, *T);
    };
    s.sat1_t = [](const double *, const double *rho, double *rho_v, double *rho_l, double *psat,
                  double *x, const int *i) {
      const FakeFluid &f = ByFluid(Active()->calls.sat1_t, i).fluid;
      if (!f.dome) {
        *rho_v = *rho_l = *rho;
        *psat = 0.0;
        *x = 1.0;
        return;
      }
      const FakeDome &d = *f.dome;
      *rho_v = d.rho_v;
      *rho_l = d.rho_l;
      *psat = d.psat;
      *x = d.rho_v * (d.rho_l - *rho) / (*rho * (d.rho_l - d.rho_v));
    };
    return s;
  }
};

}  // namespace qortest
#endif
