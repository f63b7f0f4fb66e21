/* The flow module of the two-phase library: the scratch state of the flow
 * evaluation in progress, shared by the pipe, bend, restriction and wall
 * heat-exchange functions, and the list of flow paths, one per connection
 * between two two-phase volumes. */
#ifndef QOR_TPF_FLOW_RECORD_H
#define QOR_TPF_FLOW_RECORD_H

#ifdef __cplusplus
extern "C" {
#endif

/* One connection between an unordered pair of components. */
typedef struct TpfFlowPath {
  double G;        /* mass flux of the latest evaluation (kg/(m2 s)) */
  double G_start;  /* mass flux that starts the next Newton solve */
  double boil_K0;  /* geometry constant of boiling correlations 2 and 3 */
  double boil_qcr; /* critical heat-flux constant of boiling correlation 3 */
  double zeta;     /* singular-loss coefficient of the current direction */
  double zeta_12, zeta_21;
  double gain, inv_gain;
  double cq_12, cq_21;       /* maximum flow coefficients of the restriction */
  double lcrit_12, lcrit_21; /* critical flow number / cq */
  double tk_12, tk_21;       /* cq / critical flow number */
  double eps_rel;            /* relative roughness eps/D */
  double eps;                /* absolute roughness (m) */
  double pc, vc, Tc;         /* critical point of the fluid (Pa, m3/kg, K) */
  double f_l, f_v;           /* Darcy friction factors of the last friction evaluation */
  double grav;               /* gravity term (m2/s2) */
  int reversed;              /* 1: flow from the second component to the first */
  int msg_printed;           /* 1 once an unknown correlation was reported */
  int has_lo_vo;             /* 1: f_l and f_v are liquid-only and vapour-only factors */
  int fluid;                 /* fluid index of the first component */
  int slot;                  /* property slot of that fluid */
  int cnum_1, cnum_2;        /* components, in the order of the creating call */
  int singular_type;         /* 0 none, 1 the stored coefficients */
} TpfFlowPath;

typedef struct TPF_flow {
  int user_fluid_count; /* user property slots reserved */
  double mu;            /* viscosity of the friction correlations (Pa s) */
  double mu_v, mu_l;
  double mu_wall;
  double mu_dukler;      /* viscosity of the reported Reynolds numbers */
  double nu, nu_v, nu_l; /* kinematic viscosities (m2/s) */
  double Pr, Pr_v, Pr_l;
  double sv; /* specific volume of the upstream state (m3/kg) */
  double cp, cp_v, cp_l;
  double rho, rho_v, rho_l;
  double lam, lam_v, lam_l;
  double Tsat;
  double x;
  double enth; /* specific enthalpy of the upstream state (J/kg) */
  double alpha_do, alpha_b;
  double T;
  double p;
  int is_tpf; /* 1: the upstream state is two-phase */
  int wall_hot;
  int first_call; /* 1 during the first evaluation of the run */
  int flag;       /* discontinuity flag of the flow evaluation in progress */
  int is_nan;     /* 1: the flow evaluation produced a not-a-number */
  int dir_change; /* direction mismatch passed to disloc_ */
  int path_count;
  TpfFlowPath *paths; /* owned */
} TPF_flow;

TPF_flow *InitGlobalTPFFlow(void);
void FreeTPF_FLOW(int status, TPF_flow *record);
int start_flow_(void);
/* first_call = firstc_() */
void maz_flow_(void);
/* First step of every flow evaluation: flag = getofg_(), is_nan = dir_change = 0. */
void flow_init_(void);

#ifdef __cplusplus
}

#include "tpf/flow/flow_memory.h"

namespace tpf {
/* The flow record of the current global system, or nullptr before start_flow_. */
TPF_flow *FlowRecord() noexcept;
/* The flow record, or the run ends after a message naming the routine: every
 * flow function runs after the fluid-properties initialisation started it. */
TPF_flow &FlowOrExit(const char *routine);
/* The message and the end of the run for an index that names no path. */
void UnknownPathExit(const TPF_flow &flow, int path, const char *routine);
/* A path of the record by the index its submodel stored, or the run ends
 * after a message: an index that names no path is a wiring fault. Inline:
 * every pipe's Newton solve and property step asks for its path. */
inline TpfFlowPath &PathOrExit(TPF_flow &flow, int path, const char *routine) {
  if (path < 0 || path >= flow.path_count || flow.paths == nullptr)
    UnknownPathExit(flow, path, routine);
  NotePathWritten(path);
  return flow.paths[path];
}
}  // namespace tpf
#endif
#endif
