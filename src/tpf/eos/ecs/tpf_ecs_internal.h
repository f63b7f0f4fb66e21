// Inside view of the corresponding-states base change: the coefficient rows
// and the formulas of the two base changes on plain numbers, so the algebra
// can be checked apart from the property table and the caches.
#ifndef QOR_TPF_EOS_TPF_ECS_INTERNAL_H
#define QOR_TPF_EOS_TPF_ECS_INTERNAL_H

namespace tpf::ecs {

inline constexpr int kRows = 29;  // coefficient rows, Helmholtz ranks 0-28

extern const double (&H)[kRows][10];     // temperature coefficients H0-H5
extern const double (&K)[kRows][10];     // density coefficients K0-K2
extern const double (&acfecs)[kRows][2]; // acentric factors {reference, fluid}
extern const double (&fecs)[kRows][3];   // f1, f2, f3
extern const double (&hecs)[kRows][3];   // h1, h2, h3
extern const double (&Zecs)[kRows][2];   // critical compressibilities {reference, fluid}

// What a base change needs of the reference: its reducing temperature Tr0 (K)
// and P = rhor0 M, its reducing molar density times the fluid's molar mass, so
// that rho / P is the fluid's density reduced by the reference (kg/m3 / kg/m3).
struct Reference {
  double Tr0;
  double P;
};

// ECS base change of row `rank` at (rho, T): the 12 outputs of
// base_change_ecs_ in its argument order (the last two equal).
void EcsBaseChange(double rho, double T, int rank, const Reference &reference, double out[12]);

// General base change: the 16 outputs of base_change_general_ in its
// argument order (outputs 15 and 16 repeat 13 and 14).
void GeneralBaseChange(double rho, double T, int rank, const Reference &reference,
                       double out[16]);

}  // namespace tpf::ecs
#endif
