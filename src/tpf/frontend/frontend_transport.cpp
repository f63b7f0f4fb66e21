// The transport front end: viscosity, kinematic viscosity, thermal
// conductivity and surface tension of a registered fluid, dispatched on the
// slot's transport models. Every engine but the simple model takes a density;
// the simple model takes a specific volume. The two-phase forms serve the
// saturated vapour and liquid of one temperature in one call, resolving the
// slot once.
#include "tpf/frontend/fluids.h"
#include "tpf/frontend/frontend_slot.h"
#include "tpf/property_columns.h"
#include "tpf/tpf_core.h"
#include "tpf/tpf_eos.h"
#include "tpf/tpf_transport.h"

namespace {

namespace code = tpf::code;
using tpf::frontend::Density;
using tpf::frontend::StateVariable;
using tpf::frontend::Volume;

// A transport model of a fluid's slot.
struct Model {
  int slot;
  TpfModelPair pair;
};

Model ModelOf(int fluid, int column) {
  const int slot = tpf::Fluid(fluid).slot;
  return {slot, tpf::Pair(*tpf::PropertyTable(), column, slot)};
}

double Viscosity(const Model &m, StateVariable x, double T) {
  const int &rank = m.pair.rank;
  switch (m.pair.code) {
    case code::kViscosityComposite: {
      const double rho = x.density();
      return compo1_mu_(&T, &rho, &rank, &m.slot);
    }
    case code::kViscosityHydrogen: {
      const double rho = x.density();
      return spec_mu_(&T, &rho, &rank);
    }
    case code::kViscositySimple: {
      const double v = x.volume();
      return tpf_simple_mu_(&v, &T, &rank);
    }
    case code::kViscosityPolynomial: {
      const double rho = x.density();
      return poly_mu_(&T, &rho, &rank);
    }
    case code::kViscosityCorrespondingStates: {
      const double rho = x.density();
      return mu_ecs_(&T, &rho, &rank, &m.slot);
    }
    default:
      return 0.0;
  }
}

// Conductivity. The composite and corresponding-states models take the
// component whose cached viscosity their critical enhancement reads when one
// is given (the density forms), else the fluid's own evaluation.
double Conductivity(const Model &m, StateVariable x, double T, int fluid, const int *component) {
  const int &rank = m.pair.rank;
  const double rho = x.density();
  switch (m.pair.code) {
    case code::kConductivityComposite:
      return component != nullptr ? compo1_lam_2_(&T, &rho, &rank, &fluid, &m.slot, component)
                                  : compo1_lam_(&T, &rho, &rank, &fluid, &m.slot);
    case code::kConductivityHydrogen:
      return spec_lam_(&T, &rho, &rank);
    case code::kConductivityYounglove:
      return young_lam_(&T, &rho, &rank, &m.slot);
    case code::kConductivitySimple: {
      const double v = x.volume();
      return tpf_simple_lam_(&v, &T, &rank);
    }
    case code::kConductivityPolynomial:
      return poly_lam_(&T, &rho, &rank);
    case code::kConductivityCorrespondingStates:
      return component != nullptr ? lam_ecs_2_(component, &T, &rho, &rank, &fluid, &m.slot)
                                  : lam_ecs_(&T, &rho, &rank, &fluid, &m.slot);
    default:
      return 0.0;
  }
}

Model ViscosityModel(const int *fluid) { return ModelOf(*fluid, tpf::col::kViscosityModel); }
Model ConductivityModel(const int *fluid) {
  return ModelOf(*fluid, tpf::col::kConductivityModel);
}

}  // namespace

extern "C" {

double tpf_mu_(const double * /*unused*/, const double *v, const double *T, const double * /*unused*/,
               const int *fluid) {
  return Viscosity(ViscosityModel(fluid), Volume(v), *T);
}

double tpfmu1p_(const double *rho, const double *T, const int *fluid) {
  return Viscosity(ViscosityModel(fluid), Density(rho), *T);
}

// The viscosity forms evaluate state b first.
void tpf_mu2p_(const double * /*unused*/, const double *T, const double *v_a, const double *v_b,
               double *mu_a, double *mu_b, const int *fluid) {
  const Model m = ViscosityModel(fluid);
  *mu_b = Viscosity(m, Volume(v_b), *T);
  *mu_a = Viscosity(m, Volume(v_a), *T);
}

void tpfmu2p_(const double *rho_a, const double *rho_b, const double *T, double *mu_a,
              double *mu_b, const int *fluid) {
  const Model m = ViscosityModel(fluid);
  *mu_b = Viscosity(m, Density(rho_b), *T);
  *mu_a = Viscosity(m, Density(rho_a), *T);
}

double tpf_nu_(const double * /*unused*/, const double *v, const double *T,
               const double * /*unused*/, const int *fluid) {
  return *v * Viscosity(ViscosityModel(fluid), Volume(v), *T);
}

void tpf_nu2p_(const double *unused, const double *T, const double *v_a, const double *v_b,
               double *nu_a, double *nu_b, const int *fluid) {
  double mu_a = 0.0, mu_b = 0.0;
  tpf_mu2p_(unused, T, v_a, v_b, &mu_a, &mu_b, fluid);
  *nu_a = *v_a * mu_a;
  *nu_b = *v_b * mu_b;
}

double tpf_lambda_(const double * /*unused*/, const double *v, const double *T,
                   const double * /*unused*/, const int *fluid) {
  return Conductivity(ConductivityModel(fluid), Volume(v), *T, *fluid, nullptr);
}

double tpflam1p_(const double *rho, const double *T, const int *fluid, const int *component) {
  return Conductivity(ConductivityModel(fluid), Density(rho), *T, *fluid, component);
}

// The conductivity forms evaluate state a first.
void tpf_lam2p_(const double * /*unused*/, const double *T, const double *v_a, const double *v_b,
                double *lam_a, double *lam_b, const int *fluid) {
  const Model m = ConductivityModel(fluid);
  *lam_a = Conductivity(m, Volume(v_a), *T, *fluid, nullptr);
  *lam_b = Conductivity(m, Volume(v_b), *T, *fluid, nullptr);
}

void tpflam2p_(const double *rho_a, const double *rho_b, const double *T, double *lam_a,
               double *lam_b, const int *fluid, const int *component) {
  const Model m = ConductivityModel(fluid);
  *lam_a = Conductivity(m, Density(rho_a), *T, *fluid, component);
  *lam_b = Conductivity(m, Density(rho_b), *T, *fluid, component);
}

double tpf_sigma_(const double * /*unused*/, const double *T, const int *fluid) {
  const Model m = ModelOf(*fluid, tpf::col::kSurfaceTensionModel);
  switch (m.pair.code) {
    case code::kSurfaceTensionPowerLaw:
      return sigma_0_(T, &m.pair.rank);
    case code::kSurfaceTensionCorrelation:
      return sigma_1_(T, &m.pair.rank);
    case code::kSurfaceTensionSimple:
      return tpf_simple_sigma_(T, &m.pair.rank);
    default:
      return 0.0;
  }
}

}  // extern "C"
