// What the saturation-table generator needs of an equation of state, at one
// density and temperature: the pressure, its volume derivative and the
// integral of p dv between two densities. An engine joins the generator by one
// adapter of these three operations.
#ifndef QOR_TOOLS_SATGEN_EQUATION_OF_STATE_H
#define QOR_TOOLS_SATGEN_EQUATION_OF_STATE_H

namespace satgen {

// Specific volumes (m3/kg) of the two saturated phases at one temperature.
struct PhaseVolumes {
  double liquid;
  double vapour;
};

class EquationOfState {
 public:
  virtual ~EquationOfState() = default;
  // Pressure (Pa) at density rho (kg/m3) and temperature T (K).
  virtual double Pressure(double rho, double T) const = 0;
  // (dp/dv) at constant T, Pa kg/m3.
  virtual double DpDv(double rho, double T) const = 0;
  // The integral of p dv at constant T from the volume 1 / rho1 to 1 / rho2, J/kg.
  virtual double IntegralPdv(double rho1, double rho2, double T) const = 0;
};

// One rank of the Helmholtz engine, through the library's residual function
// A(rho, T) (K) and the gas constant of the property slot that uses the rank.
// The two-phase library must be started (its property table filled).
class HelmholtzRank final : public EquationOfState {
 public:
  HelmholtzRank(int rank, int slot);
  double Pressure(double rho, double T) const override;
  double DpDv(double rho, double T) const override;
  double IntegralPdv(double rho1, double rho2, double T) const override;

 private:
  double A(double rho, double T) const;
  double ARho(double rho, double T) const;
  double ARhoRho(double rho, double T) const;

  int rank_;
  int slot_;
  const int *code_;  // the rank's functional model code
  double R_;         // J/(kg K)
};

// An engine that refines its table rows itself at start-up: the generator
// continues its rows with that same refinement, so the committed rows are the
// states the engine would reach from them.
class RefiningEquation : public EquationOfState {
 public:
  // The engine's start-up refinement of the volumes v at T.
  virtual PhaseVolumes Refine(double T, PhaseVolumes v) const = 0;
};

// The Peng-Robinson equation of a property slot, through the library's own
// pressure, dp/dv and pressure integral. The two-phase library must be
// started (its property table filled).
class PengRobinsonSlot final : public RefiningEquation {
 public:
  explicit PengRobinsonSlot(int slot) : slot_(slot) {}
  double Pressure(double rho, double T) const override;
  double DpDv(double rho, double T) const override;
  double IntegralPdv(double rho1, double rho2, double T) const override;
  PhaseVolumes Refine(double T, PhaseVolumes v) const override;

 private:
  int slot_;
};

// One rank of the MBWR engine on the property slot that uses it, through the
// library's pressure, dp/dv and pressure antiderivative. The two-phase library
// must be started; the constructor activates the rank's exponential constant
// as the engine's initialisation does.
class MbwrRank final : public RefiningEquation {
 public:
  MbwrRank(int rank, int slot);
  double Pressure(double rho, double T) const override;
  double DpDv(double rho, double T) const override;
  double IntegralPdv(double rho1, double rho2, double T) const override;
  PhaseVolumes Refine(double T, PhaseVolumes v) const override;

 private:
  int rank_;
  int slot_;
};

}  // namespace satgen

#endif
