/* The Peng-Robinson engine's module record, kept in the property slot of key
 * "TPF_pr": ten arrays of spline handles by Peng-Robinson rank, one array per
 * saturation curve, in the order of TpfPrSplineKind. Ranks 0 and 1 are built
 * in; the other entries stay 0. The C functions of the engine are declared in
 * tpf/tpf_eos.h.
 *
 * The equation is a volume-translated Peng-Robinson equation: every term is
 * evaluated at v' = 1/rho + c. The residual Helmholtz energy and entropy
 * (peng_robinson_f_, peng_robinson_s_) are measured against an ideal gas at
 * the translated volume v', not at v: for c != 0 they differ from the values
 * consistent with the pressure by R T ln(v'/v) and R ln(v'/v). These are the
 * model's own numbers and are kept; pressure, u, h and the equal-area
 * saturation do not depend on the reference. */
#ifndef QOR_TPF_EOS_TPF_PR_H
#define QOR_TPF_EOS_TPF_PR_H

#define TPF_PR_RANKS 12
#define TPF_PR_SPLINE_KINDS 10

#ifdef __cplusplus
extern "C" {
#endif

/* The saturation curves, y against x; densities kg/m3, pressure Pa, T K.
 * "drho" is the squared half difference ((rho_l - rho_v)/2)^2. */
enum TpfPrSplineKind {
  TPF_PR_P_OF_T = 0,
  TPF_PR_T_OF_P = 1,
  TPF_PR_RHOM_OF_T = 2,
  TPF_PR_RHOL_OF_T = 3,
  TPF_PR_RHOV_OF_T = 4,
  TPF_PR_DRHO_OF_T = 5,
  TPF_PR_RHOM_OF_P = 6,
  TPF_PR_RHOL_OF_P = 7,
  TPF_PR_RHOV_OF_P = 8,
  TPF_PR_DRHO_OF_P = 9
};

typedef struct TPF_pr {
  int spline[TPF_PR_SPLINE_KINDS][TPF_PR_RANKS]; /* spline ids; 0 when not built */
} TPF_pr;

#ifdef __cplusplus
}

#include "tpf/property_table.h"

namespace tpf::pr {

/* The property table, checked to exist and to hold the slot (else the run
 * ends with a message). */
const TpfPropertyTable &TableFor(int slot);

/* The slot's equation parameters, read afresh at every call. */
struct Parameters {
  double R;     /* J/(kg K) */
  double a;     /* Pa m6/kg2 */
  double b;     /* m3/kg */
  double c;     /* volume translation, m3/kg */
  double kappa;
  double Tc;    /* K */
};
Parameters ParametersOf(int slot);

/* The record of the running model; ends the run when the engine was not
 * started. */
TPF_pr &Record();

/* The saturation splines of a rank were built in this run. A handle of a rank
 * never built is 0, which is also a valid id of another owner's spline, so the
 * run-time functions ask this first. */
bool SplinesBuilt(int rank);
void MarkSplinesBuilt(int rank);

/* The validity flags by rank, 0 at load and 1 once the rank is initialised;
 * process-wide, they keep their values from one run to the next. */
extern int val_error[TPF_PR_RANKS];

/* The validity flag of a rank (0 to 11), set when the rank is initialised. */
void SetValidityFlag(int rank);

}  // namespace tpf::pr

#endif
#endif
