/* The MBWR engine's module record, kept in the property slot of key
 * "TPF_mbwr", and the isotherm record its saturation solvers build. The C
 * functions of the engine are declared in tpf/tpf_eos.h; the engine's static
 * tables and the equation kernel shared by its files are below, for C++. */
#ifndef QOR_TPF_EOS_MBWR_MODULE_H
#define QOR_TPF_EOS_MBWR_MODULE_H

#include <stdint.h>

#define TPF_MBWR_RANKS 24

#ifdef __cplusplus
extern "C" {
#endif

/* One record per process. Every handle is a cubic-spline id, indexed by
 * engine rank; 0 until the rank's saturation splines are built (0 is also a
 * valid id, so only initialised ranks are ever looked up). */
typedef struct TPF_mbwr {
  double exp_factor;   /* exp(gamma2 D^2) stored by the last temperature inversion */
  int32_t user_count;  /* user ranks reserved in this run (0 to 10) */
  int32_t spl_p_t[TPF_MBWR_RANKS];    /* saturation pressure of T */
  int32_t spl_t_p[TPF_MBWR_RANKS];    /* saturation temperature of p */
  int32_t spl_rhom_t[TPF_MBWR_RANKS]; /* mean density (rho_l + rho_v)/2 of T */
  int32_t spl_rhol_t[TPF_MBWR_RANKS]; /* liquid density of T */
  int32_t spl_rhov_t[TPF_MBWR_RANKS]; /* vapour density of T */
  int32_t spl_drho_t[TPF_MBWR_RANKS]; /* ((rho_l - rho_v)/2)^2 of T */
  int32_t spl_rhom_p[TPF_MBWR_RANKS]; /* the same four of p */
  int32_t spl_rhol_p[TPF_MBWR_RANKS];
  int32_t spl_rhov_p[TPF_MBWR_RANKS];
  int32_t spl_drho_p[TPF_MBWR_RANKS];
} TPF_mbwr;

/* The fifteen coefficients of the pressure equation at one temperature T:
 * c[0] to c[5] are the exponential terms' functions times T^2, c[6] to c[14]
 * the polynomial terms' functions from D^9 down to D^1 (c[14] = R T). */
typedef struct MbwrIsothermCoeffs {
  double c[15];
} MbwrIsothermCoeffs;

#ifdef __cplusplus
}

#include <array>

namespace tpf::mbwr {

inline constexpr int kRanks = TPF_MBWR_RANKS;
inline constexpr int kBuiltInRanks = 14;
inline constexpr int kFirstUserRank = 14;
inline constexpr int kCoefficients = 32;

/* Process-wide tables by engine rank; they outlive the record and keep their
 * values from one run to the next. G2 holds b1..b32 in bar, L, mol and K; a
 * user rank's row and eps2 are written by its loader. */
using CoefficientRow = std::array<double, kCoefficients>;
extern std::array<CoefficientRow, kRanks> G2;
extern double eps2[kRanks];    /* (mol/dm3)^2 */
extern double gamma2[kRanks];  /* -1/eps2 once the rank is initialised, else 0 */
extern int val_error[kRanks];  /* 1 once the rank is initialised, else 0 */
/* Critical rows of the built-in ranks {T (K), p (kPa), molar density
 * (mol/dm3)}; the user rows are zero. */
extern const double Pc2[kRanks][3];

/* What a rank's initialisation writes first: gamma2 from eps2 and the
 * validity flag. A rank outside 0 to 23 is left alone. */
void ActivateRank(int rank);

/* The record of the running model; ends the run when the engine was not
 * started. */
TPF_mbwr &Record();

}  // namespace tpf::mbwr

#endif
#endif
