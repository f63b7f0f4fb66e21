/* The pneumatic gas library: a table of gases addressed by a positive gas
 * index, the calls that define them (constant properties, temperature laws,
 * cubic equation of state with a heat-capacity polynomial), and the property
 * functions by pressure (Pa) and temperature (K).
 *
 * The table lives in the property slot "PN_Gas_Props" from the first
 * definition of a run until the end of that run; the real-gas record
 * "PN_Real_Gas_Props" holds a copy of the gas array for the cubic equations
 * of state. The records below are handed to callers, so their layout is part
 * of the interface.
 *
 * C linkage, not exported from the model library. Arguments are passed by
 * address, except where a declaration takes a value. */
#ifndef QOR_TH_GAS_H
#define QOR_TH_GAS_H

#ifdef __cplusplus
extern "C" {
#endif

/* Equation-of-state codes of a gas. */
enum {
  GAS_EOS_PERFECT = 0,
  GAS_EOS_VAN_DER_WAALS = 1,
  GAS_EOS_REDLICH_KWONG = 2,
  GAS_EOS_SOAVE_REDLICH_KWONG = 3,
  GAS_EOS_PENG_ROBINSON = 4,
  GAS_EOS_USER_DEFINED = 99,
  GAS_EOS_TWO_PHASE_FLUID = 101
};

/* How a gas was defined (the record's defkind). */
enum {
  GAS_DEF_REAL_OR_TWO_PHASE = 0,
  GAS_DEF_CONSTANT = 1,
  GAS_DEF_TEMPERATURE_LAWS = 2,
  GAS_DEF_POLYNOMIAL = 3
};

#define GAS_NAME_SIZE 520 /* 519 characters and the terminator */

/* Entry of the component table of a two-component gas-and-liquid model,
 * indexed from 0 by a gas's cnumidx. Its owner is outside the library. */
typedef struct GasCnumEntry {
  double wgas;     /* weight of the gas part */
  double *wliq;    /* weight of the liquid, per component */
  int *liqcomp;    /* 1 where the component carries a liquid */
  double *eoscoef; /* cubic coefficients a, b, m, Tc used instead of the gas's own */
} GasCnumEntry;

/* Entry of the two-component mixture table, indexed by gas index - 1. Its
 * owner is outside the library. */
typedef struct GasMixtEntry {
  int hasliq;       /* 1 when the gas carries a liquid (read by the conductivity) */
  int *thhfluid;    /* liquid-library fluid number, per component */
  int comp;         /* component number of this gas: the index into the arrays */
  double *hliqref;  /* enthalpy offset of the liquid, per component */
  double *sliqref;  /* entropy offset of the liquid, per component */
} GasMixtEntry;

/* One gas. The value pointers point into constblock, cpblock and eosblock,
 * which are allocated apart from the record, so they stay valid while the
 * gas array grows. */
typedef struct GasStruct {
  char name[GAS_NAME_SIZE];
  double pref;     /* reference pressure, Pa */
  double tref;     /* reference temperature, K; origin of the transport laws */
  double *mmol;    /* molar mass, kg/mol */
  double *r;       /* specific gas constant, J/(kg K) */
  double *eoscoef; /* a, b, m, Tc of a cubic equation of state, or NULL */
  double *cpcoef;  /* 14 heat-capacity coefficients: upper set 0-6, lower set 7-13 */
  int cpdeg;       /* highest power of T of the in-range polynomial sums */
  double cptmin;   /* K: lower end of the polynomial range */
  double cptmax;   /* K: upper end of the polynomial range */
  double cptmid;   /* K: switch between the lower and the upper set */
  double valtmin;  /* K: validity domain of the gas */
  double valtmax;
  double *mu0;     /* viscosity at tref, Pa s */
  double *lam0;    /* conductivity at tref, W/(m K) */
  double *mua, *mub, *muc;    /* mu = mu0 10^(mua + mub dT + muc dT^2) */
  double *lama, *lamb, *lamc; /* lam = lam0 (lama + lamb dT + lamc dT^2) */
  int avpexpr;     /* string object of T, or -1 */
  int defkind;     /* GAS_DEF_* */
  int eos;         /* GAS_EOS_* */
  int defined;     /* 1 once the index has been created */
  int tpffluid;    /* two-phase fluid-list index of a code-101 gas */
  int userdef;     /* 1: every property comes from the user-defined hooks */
  double vlast;    /* m3/kg: last volume of the cubic solve for this gas */
  double eostmin;  /* K: validity domain of the equation of state */
  double eostmax;
  double cptref;   /* K: reference temperature given with the polynomial */
  double pc;       /* Pa: critical pressure */
  double tc;       /* K: critical temperature */
  double omega;    /* acentric factor */
  int cnumflag;    /* 1: cubic coefficients and transport mixing from cnumtable */
  int cnumidx;     /* entry of cnumtable, from 0 */
  int liqflag;     /* 1: the gas carries a liquid */
  double *constblock; /* owned: r, mmol, mu0, mua, mub, muc, lam0, lama, lamb, lamc */
  double *cpblock;    /* owned: the 14 heat-capacity coefficients */
  double *eosblock;   /* owned: 6 doubles behind eoscoef, or NULL */
} GasStruct;

/* The gas table of a run. */
typedef struct PN_Gas_Props {
  GasStruct *gases;        /* element i-1 holds gas index i */
  GasCnumEntry *cnumtable; /* handed over by sag2compcnum_struct_; not owned */
  GasMixtEntry *mixttable; /* handed over by sag2compmixt_struct_; not owned */
  int ngas;                /* elements of gases: the largest index created */
  int nwarntmin;           /* validity warnings printed so far, all gases */
  int nwarntmax;
  int firstgas;            /* smallest defined index; 0 while none */
} PN_Gas_Props;

/* The record the cubic equations of state read: the gas array, the
 * component table and a one-entry cache of the last volume solve. */
typedef struct PN_Real_Gas_Props {
  GasStruct *gases;
  GasCnumEntry *cnumtable;
  double cachev;
  double cachep;
  double cachet;
  int cachegas;
} PN_Real_Gas_Props;

/* ---- Table, creation and definitions -------------------------------------- */

/* End-of-run release of the table held in *slot (a property slot). */
void sagreinitgp_(int status, void *slot);
PN_Gas_Props *get_gas_struct_(void);
GasCnumEntry *sag2compcnum_struct_(GasCnumEntry *table);
GasMixtEntry *sag2compmixt_struct_(GasMixtEntry *table);

/* Creates gas n (>= 1); returns the gas array. */
GasStruct *sagcgp_(int n);
/* Perfect gas of constant properties. */
GasStruct *sagrpgp_(double cp, double cv, double mu, double lam, const char *name, int n);
GasStruct *sagrpgp3_(double cp, double cv, double mu, double lam, double t1, double t2, int n);
/* Perfect gas with temperature laws: 18 reals (element 0 not read). */
GasStruct *sagrgp_(const double *data, const char *name, int n);
/* Real gas with a cubic equation of state: critical data (6), polynomial
 * data (19), law data (18), equation-of-state code; returns the gas array. */
GasStruct *sagrrgp_(const char *name, const double *critical, const double *polynomial,
                    const double *laws, const int *eos, const int *n);
/* Gas n whose properties come from the two-phase library: the fluid of
 * property slot *slot (counted from 1) is registered under the gas index, and
 * its enthalpy and entropy take the reference data's values, temperature
 * (degC), pressure (Pa), enthalpy (J/kg), entropy (J/(kg K)), at the state of
 * *mode: 1 the given p and T, 2 the saturated liquid at T; mode 3 makes the
 * ideal gas at 298 K the zero of both. */
void sagrpgtpf_(const char *name, const int *n, const int *slot, const int *mode,
                const double *reference);
/* Replaces the heat-capacity polynomial of created gas n (19 reals). */
void sagrjf_(const double *polynomial, int n);
/* Stores a string object of T in the gas: 1, or 0 after a warning. */
int sagrpavp_(const char *text, const int *n);

/* Ends the run unless *n is a defined gas; -1 becomes the first gas. */
void sagck_(int *n);
int sagval_(const int *n);
int sagtyp_(int *n);

/* ---- Mixtures of defined gases -------------------------------------------- */

/* Perfect-gas mixture: data holds the mass fractions of species slots 1-10,
 * the sampling pressure (Pa) and the range Tlo, Thi (K); index holds the
 * mixture's gas index, then the ten species' gas indices. */
void sagcmxp_(const double *data, const int *index);
/* Mixture of n (1 to 10) gases of one equation of state, over the range
 * their validity domains share, sampled at *p (Pa), as gas *g. */
void sagcmxp2_(const double *massFractions, const int *species, const double *p, const int *n,
               const int *g);

/* Mixing rules over n species with fractions f: (sum f sqrt(a))^2, sum f b
 * and sum f omega of the species' cubic coefficients and acentric factors. */
double sag_mixing_rule_a_(const double *f, const int *species, const int *n);
double sag_mixing_rule_b_(const double *f, const int *species, const int *n);
double sag_mixing_rule_w_(const double *f, const int *species, const int *n);
/* Wilke's rule for the viscosity (Pa s) and the conductivity (W/(m K)) at
 * (p, T) over the species of mole fraction x > 0. */
double sag_mixing_rule_mu_(const double *p, const double *T, const double *x, const int *species,
                           const int *n);
double sag_mixing_rule_lam_(const double *p, const double *T, const double *x, const int *species,
                            const int *n);
/* Critical temperature (K) and alpha-function slope m of the equation of
 * state of mixture *g from its mixed a, b, r and acentric factor. */
double sag_mixt_tc_(const double *a, const double *b, const double *r, const int *g);
double sag_mixt_m_(const double *w, const int *g);

/* Least-squares line (degree 1) or parabola (degree 2) through n points: a
 * new array c0, c1, c2 of y = c0 + c1 x + c2 x^2 that the caller frees, or
 * null; *status 0 fitted, 1 singular, 2 out of memory. */
double *Polyfit(const double *x, const double *y, int n, int degree, int *status);
double *LinearDataFitting(const double *x, const double *y, int n, int *status);
double *QuadraticDataFitting(const double *x, const double *y, int n, int *status);

/* ---- Properties (Pa, K) ---------------------------------------------------- */

double sagr_(int *gas);
double sagohr_(const double *p, const double *T, int *gas);
double sagpc_(const double *p, const double *T, int *gas);
double sagh_(const double *p, const double *T, int *gas);
double sags_(const double *p, const double *T, int *gas);
double sagum_(const double *p, const double *T, int *gas);
double sagmal_(const double *p, const double *T, int *gas);
/* Validity warnings (at most four of each kind per run, all gases). */
void sagptck_(const double *p, const double *T, const int *gas);
void sagsetuserd_(int gas);
void sagseteosuserd_(int gas);

/* User-defined gas hooks. */
double tpuserdrho_(const double *p, const double *T, const int *gas);
double tpuserdmu_(const double *p, const double *T, const int *gas);
double tpuserdcp_(const double *p, const double *T, const int *gas);
double tpuserdcv_(const double *p, const double *T, const int *gas);
double tpuserdlam_(const double *p, const double *T, const int *gas);
double tpuserdh_(const double *p, const double *T, const int *gas);
double tpuserds_(const double *p, const double *T, const int *gas);
double tpuserdr_(const int *gas);

/* ---- Real-gas record and cubic equations of state ------------------------ */

GasStruct *rg2comp_struct_(GasStruct *gases);
GasCnumEntry *rg2compcnum_struct_(GasCnumEntry *table);
/* End-of-run release of the record held in *slot. */
void ReinitRealGasProps(int status, void *slot);

/* Volume of the cubic equation of state into *vout, and the residual parts
 * added to the perfect-gas values. */
void v_pti_(double *vout, const double *p, const double *T, int *gas);
double Cpres_(const double *v, const double *p, const double *T, int *gas);
double hres_(const double *v, const double *p, const double *T, int *gas);
double sres_(const double *v, const double *p, const double *T, int *gas);
double ures_(const double *v, const double *p, const double *T, int *gas);
/* Compressibility factor p v/(r T) and speed of sound, m/s. */
double rgZfactor_(const double *v, const double *p, const double *T, int *gas);
double asound_(const double *v, const double *p, const double *T, int *gas);
/* (dv/dp) at constant T, (dp/dT) at constant v, (dv/dT) at constant p. */
double dvdp_t_(const double *v, const double *p, const double *T, int *gas);
double dpdt_v_(const double *v, const double *p, const double *T, int *gas);
double dvdt_p_(const double *v, const double *p, const double *T, int *gas);

/* Sensitivities of a cubic gas to its coefficients a, b and r: of the
 * volume at constant p and T, of the residual enthalpy at constant v and T. */
double dvda_(const double *v, const double *p, const double *T, int *gas);
double dvdb_(const double *v, const double *p, const double *T, int *gas);
double dvdr_(const double *v, const double *p, const double *T, int *gas);
double dhresda_(const double *v, const double *p, const double *T, int *gas);
double dhresdb_(const double *v, const double *p, const double *T, int *gas);
double dhresdr_(const double *v, const double *p, const double *T, int *gas);

/* ---- Derived quantities and partial derivatives (Pa, K) ------------------ */

double sagvc_(const double *p, const double *T, int *gas);  /* cv */
double sagg_(const double *p, const double *T, int *gas);   /* cp/cv */
/* Reciprocal isentropic exponent at (p, T), and averaged over an expansion
 * to the pressure ratio *x. */
double sagsammag_(const double *p, const double *T, int *gas);
double saggs_(const double *x, const double *p, const double *T, int *gas);
double sagcp_(const double *p, const double *T, int *gas); /* critical pressure ratio */
/* Flow parameter of a restriction at the pressure ratio *x. */
double sagmc_(const double *x, const double *p, const double *T, int *gas);
double sagZ_(const double *p, const double *T, int *gas);
double sagnosc_(const double *p, const double *T, int *gas); /* speed of sound */
double sagahpla_(const double *p, const double *T, int *gas); /* (dv/dT)_p / v */
double sagun_(const double *p, const double *T, int *gas);    /* kinematic viscosity */
double sagdvdt_p_(const double *p, const double *T, int *gas);
double sagdvdp_t_(const double *p, const double *T, int *gas);
double sagdhdp_t_(const double *p, const double *T, int *gas);
double sagdpdt_v_(const double *p, const double *T, int *gas);

/* Derivative hooks of a user-defined gas. */
double tpuserddrhodt_p_(const double *p, const double *T, const int *gas);
double tpuserddrhodp_t_(const double *p, const double *T, const int *gas);
double tpuserddhdp_t_(const double *p, const double *T, const int *gas);

#ifdef __cplusplus
}
#endif
#endif
