// Helmholtz engine at a given density and temperature. Every property is a
// closed formula in the residual function A(rho, T) (K) of the rank and its
// derivatives, scaled by the slot's specific gas constant R: R A is the
// residual specific Helmholtz energy. Pressures, their derivatives, (du/dv)
// and the pressure integral are complete; energies, entropy and cv are the
// residual parts the front end completes with the ideal-gas part.
#include "helmholtz_engine.h"

#include <cmath>
#include <cstring>

#include "runtime/memo/memo_generation.h"
#include "tpf/module_record.h"
#include "tpf/property_columns.h"
#include "tpf/registry.h"
#include "tpf/tpf_eos.h"

namespace {

tpf::ModuleSlot gHelmz{"TPF_helmz"};

// The rank's residual function and its derivatives at one state; each call
// goes through the functional's own cache, so repeated reads are cheap.
struct Residual {
  const double *rho, *T;
  const int *rank, *slot;
  const int *code() const { return &F_MODEL[*rank][1]; }
  double A() const { return A_(rho, T, code(), rank, slot); }
  double AT() const { return dA_dt_(rho, T, code(), rank, slot); }
  double Ar() const { return dA_drho_(rho, T, code(), rank, slot); }
  double ATT() const { return d2A_dt2_(rho, T, code(), rank, slot); }
  double Arr() const { return d2A_drho2_(rho, T, code(), rank, slot); }
  double ATr() const { return d2A_dtdrho_(rho, T, code(), rank, slot); }
  double Arrr() const { return d3A_drho3_(rho, T, code(), rank, slot); }
};

double GasConstant(int slot) { return tpf::SpecificGasConstant(*tpf::PropertyTable(), slot); }

}  // namespace

TPF_helmz *tpf::HelmholtzRecord() { return tpf::ModuleRecord<TPF_helmz>(gHelmz); }

extern "C" {

TPF_helmz *InitGlobalTPFHelmz(void) {
  // calloc'ed: all 300 handles start at 0.
  return tpf::CreateModuleRecord<TPF_helmz, gHelmz, &FreeTPF_HELMZ>("InitGlobalTPFHelmz");
}

// The splines belong to the spline store, which releases them; only the
// handles are forgotten, and the record stays in its slot for the next run.
void FreeTPF_HELMZ(int /*status*/, TPF_helmz *record) {
  tpf::EndOfRunReached(gHelmz);
  qor::ForgetMemos();  // what they remember came from these splines
  if (record != nullptr) std::memset(record, 0, sizeof *record);
}

int start_helmholtz_(void) {
  int registration = 0;
  tpf::StartModule<TPF_helmz, gHelmz, &InitGlobalTPFHelmz, &FreeTPF_HELMZ>(&registration);
  return registration;
}

double helmholtz_pressure_(const double *rho, const double *T, const int *rank, const int *slot) {
  const Residual a{rho, T, rank, slot};
  return GasConstant(*slot) * *rho * (*T + *rho * a.Ar());
}

double helmholtz_dpdt_(const double *rho, const double *T, const int *rank, const int *slot) {
  const Residual a{rho, T, rank, slot};
  return GasConstant(*slot) * *rho * (1.0 + *rho * a.ATr());
}

double helmholtz_dpdv_(const double *rho, const double *T, const int *rank, const int *slot) {
  const Residual a{rho, T, rank, slot};
  const double r = *rho;
  return -GasConstant(*slot) * r * r * (*T + 2.0 * r * a.Ar() + r * r * a.Arr());
}

double helmholtz_d2pdv2_(const double *rho, const double *T, const int *rank, const int *slot) {
  const Residual a{rho, T, rank, slot};
  const double r = *rho;
  return GasConstant(*slot) * r * r * r *
         (2.0 * *T + r * (6.0 * a.Ar() + 6.0 * r * a.Arr() + r * r * a.Arrr()));
}

double helmholtz_u_(const double *rho, const double *T, const int *rank, const int *slot) {
  const Residual a{rho, T, rank, slot};
  return GasConstant(*slot) * (a.A() - *T * a.AT());
}

double helmholtz_f_(const double *rho, const double *T, const int *rank, const int *slot) {
  const Residual a{rho, T, rank, slot};
  return GasConstant(*slot) * a.A();
}

// The whole p / rho is added, its ideal-gas R T included.
double helmholtz_h_(const double *rho, const double *T, const int *rank, const int *slot) {
  return helmholtz_u_(rho, T, rank, slot) + helmholtz_pressure_(rho, T, rank, slot) / *rho;
}

double helmholtz_s_(const double *rho, const double *T, const int *rank, const int *slot) {
  const Residual a{rho, T, rank, slot};
  return -GasConstant(*slot) * a.AT();
}

double helmholtz_dudt_(const double *rho, const double *T, const int *rank, const int *slot) {
  const Residual a{rho, T, rank, slot};
  return -GasConstant(*slot) * *T * a.ATT();
}

double helmholtz_cv_(const double *rho, const double *T, const int *rank, const int *slot) {
  return helmholtz_dudt_(rho, T, rank, slot);
}

double helmholtz_dudv_(const double *rho, const double *T, const int *rank, const int *slot) {
  const Residual a{rho, T, rank, slot};
  const double r = *rho;
  return GasConstant(*slot) * r * r * (*T * a.ATr() - a.Ar());
}

double helmholtz_g_(const double *rho, const double *T, const int *rank, const int *slot) {
  const Residual a{rho, T, rank, slot};
  return GasConstant(*slot) * (a.A() + *rho * a.Ar());
}

double helmholtz_dAdrho_(const double *rho, const double *T, const int *rank, const int *slot) {
  const Residual a{rho, T, rank, slot};
  return GasConstant(*slot) * a.Ar();
}

// Integral of p dv at constant T from v = 1/rho1 to v = 1/rho2: the ideal-gas
// part R T ln(v2/v1) plus the residual Helmholtz energy difference.
double helmholtz_intpdv_(const double *rho1, const double *rho2, const double *T, const int *rank,
                         const int *slot) {
  const Residual a1{rho1, T, rank, slot};
  const double A1 = a1.A();
  const Residual a2{rho2, T, rank, slot};
  const double A2 = a2.A();
  return GasConstant(*slot) * (*T * std::log(*rho1 / *rho2) + A1 - A2);
}

}  // extern "C"
