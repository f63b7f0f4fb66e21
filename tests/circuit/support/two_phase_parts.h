// Two-phase submodel instances for direct calls: each holds its parameters,
// stores and variables, with water (database index 9, declared as fluid 1)
// as the fluid, and calls its functions the way the residual does.
#ifndef QOR_TEST_CIRCUIT_TWO_PHASE_PARTS_H
#define QOR_TEST_CIRCUIT_TWO_PHASE_PARTS_H

#include "circuit/submodels/submodels.h"
#include "tpf/tpf_core.h"

namespace qortest {

// TPF_FP01: by default water with its default reference, no charge.
struct FluidDefinition {
  // T0 (degC), charge (kg), Tref (degC), pref (bar), href (kJ/kg),
  // sref (kJ/(kg K)), ideal-gas h (MJ/kg) and s (MJ/(kg K)).
  double RP[8] = {20.0, 0.0, 20.0, 1.0, 0.0, 0.0, 0.0, 0.0};
  // index of fluid, database index, three equation choices, reference state,
  // use charge and temperature, type of global initialisation.
  int IP[8] = {1, 9, 1, 1, 1, 1, 1, 1};
  double RS[1] = {0.0};
  int IS[1] = {0};
  double pc = -1, Tc = -1, rhoc = -1, molarMass = -1;
  double mass = -1, volume = -1;

  void Init(int n = 1) { tpf_fp01in_(&n, RP, IP, RS, IS, &pc, &Tc, &rhoc, &molarMass); }
  void Run(int flag = 0) {
    int n = 1;
    tpf_fp01_(&n, &mass, &volume, RP, IP, RS, IS, &flag);
  }
  int handle() const { return IS[0]; }
};

// TPFCH000: 1 L of water, by default superheated vapour at 5 bar and 200 degC.
struct Chamber {
  // p0 (bar), h0 (kJ/kg), T0 (degC), x0, superheat (K), volume (L), heat (W)
  double RP[7] = {5.0, 0.0, 200.0, 0.0, 0.0, 1.0, 0.0};
  int IP[2] = {1, 2};
  int IS[2] = {0, 0};
  double p = 0, rho = 0, component = -1;
  double dp = -9, drho = -9, H1 = 0, M1 = 0, H2 = 0, M2 = 0;
  double T = 0, h = 0, x = -9, superheat = 0, mass = 0;

  void Init(int n = 1) { tpfch000in_(&n, RP, IP, IS, &p, &rho, &component); }
  void Run(int n = 1) {
    tpfch000_(&n, &p, &dp, &rho, &drho, &H1, &M1, &H2, &M2, &T, &h, &x, &superheat, &mass, RP,
              IP, IS);
  }
};

// TPFFS00: by default a vessel of 2 L given directly, 1 m high, at 10 bar and
// half full, with its ports at the bottom, half height and the top.
struct LevelVessel {
  // p0 (bar), liquid (%), diameter (mm), volume (L), height (mm), port
  // heights (mm)
  double RP[8] = {10.0, 50.0, 100.0, 2.0, 1000.0, 0.0, 500.0, 1000.0};
  int IP[2] = {1, 2};  // index of fluid, geometry
  double RS[12] = {};
  int IS[4] = {};
  double p = 0, rho = 0, C[3] = {-1, -1, -1}, volume = 0;
  double dp = -9, drho = -9, D[3] = {}, H[3] = {}, M[3] = {};
  double T = 0, level = -1, mass = -1;

  void Init(int n = 1) { tpffs00in_(&n, RP, IP, RS, IS, &p, &C[0], &C[1], &C[2], &rho, &volume); }
  // The port pieces, as the residual stores their results.
  void Ports(int n = 1) {
    D[0] = tpffs00_macro0_(&n, &p, &rho, RP, IP, RS, IS);
    D[1] = tpffs00_macro1_(&n, &p, &rho, RP, IP, RS, IS);
    D[2] = tpffs00_macro2_(&n, &p, &rho, RP, IP, RS, IS);
  }
  void Run(int n = 1) {
    tpffs00_(&n, &p, &dp, &D[0], &H[0], &M[0], &D[1], &H[1], &M[1], &D[2], &H[2], &M[2], &rho,
             &drho, &T, &level, &mass, RP, IP, RS, IS);
  }
  double upper(int port) const { return RS[5 + 2 * port]; }
  double lower(int port) const { return RS[6 + 2 * port]; }
};

// TPFSCH00: by default 2 L, 1 m high, at 4 bar and half full, ports at 100
// and 900 mm.
struct HeatedVessel {
  // p0 (bar), liquid (%), volume (L), height (mm), port 1 and port 3 (mm)
  double RP[6] = {4.0, 50.0, 2.0, 1000.0, 100.0, 900.0};
  int IP[1] = {1};
  double RS[9] = {};
  int IS[4] = {};
  double p = 0, rho = 0, C1 = -1, C3 = -1;
  double dp = -9, drho = -9, D1 = 0, H1 = 0, M1 = 0, T2 = 0, Q2 = 0, D3 = 0, H3 = 0, M3 = 0;
  double level = -1, mass = -1;

  void Init(int n = 1) { tpfsch00in_(&n, RP, IP, RS, IS, &p, &C1, &C3, &rho); }
  void Ports(int n = 1) {
    D1 = tpfsch00_macro0_(&n, &p, &rho, RP, IP, RS, IS);
    T2 = tpfsch00_macro1_(&n, &p, &rho, RP, IP, RS, IS);
    D3 = tpfsch00_macro2_(&n, &p, &rho, RP, IP, RS, IS);
  }
  void Run(int n = 1) {
    tpfsch00_(&n, &p, &dp, &D1, &H1, &M1, &T2, &Q2, &D3, &H3, &M3, &rho, &drho, &level, &mass,
              RP, IP, RS, IS);
  }
};

// TPFCPHS000: by default water at 10 bar and a vapour fraction of 0.5.
struct StateSource {
  // p (bar), h (kJ/kg), T (degC), x, superheat (K)
  double RP[5] = {10.0, 0.0, 0.0, 0.5, 0.0};
  int IP[2] = {1, 3};
  double RS[5] = {};
  int IS[5] = {};
  double p = 0, rho = 0, component = -1, dpc = 0, h = 0, T = 0, superheat = -9, x = -9;

  void Init(int n = 1) {
    tpfcphs000in_(&n, RP, IP, RS, IS, &p, &rho, &component, &dpc, &h, &T, &superheat, &x);
  }
};

// Saturation of fluid 1 at a pressure (Pa), by the library.
struct Saturation {
  double rho_v = 0, rho_l = 0, Tsat = 0;
  explicit Saturation(double p, int fluid = 1) {
    double vv = 0, vl = 0;
    tpf_dpdtsat_(&p, &vv, &vl, &Tsat, &fluid);
    rho_v = 1.0 / vv;
    rho_l = 1.0 / vl;
  }
};

}  // namespace qortest
#endif
