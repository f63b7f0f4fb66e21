// The property front-end services that the transport engines call back into:
// pressure derivatives, heat capacities, viscosities, saturation, and the
// residual Helmholtz energy and compressibility of a slot.
//
// The engines reach them through one table of function pointers instead of
// calling the front end's C functions by name. The library initialises the
// table with those functions and never changes it; a test replaces it with
// analytic fluids (ReplaceFrontend), so the engines' formulas can be held
// against closed-form derivatives even for fluids whose equation of state is
// not available. Nothing outside the transport engines goes through here.
//
// Every service takes its arguments by address, as the front end does:
// v a specific volume (m3/kg), rho a density (kg/m3), T a temperature (K),
// fluid a fluid index, slot a property slot, component a component index.
#ifndef QOR_TPF_TRANSPORT_FRONTEND_SERVICES_H
#define QOR_TPF_TRANSPORT_FRONTEND_SERVICES_H

namespace tpf::transport {

struct FrontendServices {
  // (dp/drho)_T in Pa m3/kg, by specific volume and by density.
  double (*dpdrho)(const double *v, const double *T, const int *fluid);
  double (*dpdrho_2)(const double *rho, const double *T, const int *fluid);
  // (dp/dv)_T in Pa kg/m3, by density.
  double (*dpdv_2)(const double *rho, const double *T, const int *fluid);
  // (dp/dT)_v in Pa/K, by specific volume and by density.
  double (*dpdt)(const double *v, const double *T, const int *fluid);
  double (*dpdt_2)(const double *rho, const double *T, const int *fluid);
  // Heat capacities in J/(kg K), by specific volume.
  double (*cv)(const double *v, const double *T, const int *fluid);
  double (*cp)(const double *v, const double *T, const int *fluid);
  // By slot: residual Helmholtz energy over R T, compressibility factor, and
  // ideal-gas cv in J/(kg K).
  double (*fres)(const double *rho, const double *T, const int *slot);
  double (*z)(const double *rho, const double *T, const int *slot);
  double (*cv_ideal)(const double *T, const int *slot);
  // Viscosities in Pa s: of a fluid by specific volume (the first and fourth
  // arguments are not read), of a component's cache, of a fluid by density,
  // and at two densities of one temperature.
  double (*mu)(const double *unused, const double *v, const double *T, const double *unused2,
               const int *fluid);
  double (*mu_1p)(const double *rho, const double *T, const int *component);
  double (*mu1p)(const double *rho, const double *T, const int *fluid);
  void (*mu2p)(const double *rho_a, const double *rho_b, const double *T, double *mu_a,
               double *mu_b, const int *fluid);
  // The saturated vapour and liquid densities, the saturation pressure (Pa)
  // and the vapour fraction of a mixture of mean density rho at T.
  void (*sat1_t)(const double *T, const double *rho, double *rho_v, double *rho_l, double *psat,
                 double *x, const int *fluid);
};

// The table in force.
const FrontendServices &Frontend();

// The front end's own functions.
FrontendServices LibraryFrontend();

// Puts a table in force and returns the one it replaces. For tests: the
// library itself always runs on LibraryFrontend().
FrontendServices ReplaceFrontend(const FrontendServices &services);

}  // namespace tpf::transport

#endif
