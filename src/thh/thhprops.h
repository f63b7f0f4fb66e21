/* The thermal-hydraulic liquid library: a registry of liquid fluid records
 * addressed by fluid number (counted from 1), nodes that tie a fluid to a
 * caller's pressure, temperature and gas fractions, range checks, the
 * released-gas and vapour fractions, and property evaluation by node or by
 * pressure (Pa) and temperature (degC).
 *
 * The records below are read by user code (through tfgetfluid_ and the node
 * argument of its hooks), so their layout is part of the interface: plain C
 * structs, fields in their documented order. C linkage, not exported from
 * the model library. */
#ifndef QOR_THH_THHPROPS_H
#define QOR_THH_THHPROPS_H

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ThhNode ThhNode;

/* Property callbacks by pressure and temperature. The density, viscosity and
 * bulk-modulus callbacks also receive the fluid's cavitation model. */
typedef double (*ThPtCavCallback)(double *p, double *T, int *fluid, int *cavModel);
typedef double (*ThPtCallback)(double *p, double *T, int *fluid);
/* Node-level hooks (property and fraction slots of nodeHooks). */
typedef double (*ThNodeHook)(ThhNode *node);
/* nodeHooks slot 1: called at the end of the run with the fluid number. */
typedef void (*ThFluidFreeHook)(int *fluid);
/* nodeHooks slot 18: called at the end of the run for a node with userptr. */
typedef void (*ThNodeFreeHook)(ThhNode *node);
/* nodeHooks slot 25: called by the node update with its arguments. */
typedef void (*ThNodeUpdateHook)(double *p, double *T, int *fluid, double *idIn, double *idOut);

#define THH_NAME_SIZE 264      /* fluid name: 263 characters and the terminator */
#define THH_NODE_NAME_SIZE 512 /* owner submodel name of a node */
#define THH_NODE_HOOKS 39
#define THH_CHARACTERISTIC_SIZE 71

/* Slots of nodeHooks with a reader in the library. */
enum {
  THH_HOOK_FREE_GUARD = 0,
  THH_HOOK_FLUID_FREE = 1,
  THH_HOOK_RHO = 2,
  THH_HOOK_MU = 3,
  THH_HOOK_CP = 4,
  THH_HOOK_LAMBDA = 5,
  THH_HOOK_BM = 6,
  THH_HOOK_ALPHA = 7,
  THH_HOOK_H = 8,
  THH_HOOK_S = 9,
  THH_HOOK_BMS = 10,
  THH_HOOK_GAMMA = 11,
  THH_HOOK_VOID = 12,
  THH_HOOK_THETA = 13,
  THH_HOOK_DTHETADP = 14,
  THH_HOOK_PHI = 15,
  THH_HOOK_DPHIDP = 16,
  THH_HOOK_XU_RATE = 17,
  THH_HOOK_NODE_FREE = 18,
  THH_HOOK_XUEQ = 20,
  THH_HOOK_TS = 21,
  THH_HOOK_NODE_UPDATE = 25
};

/* One liquid. Pressures in Pa, temperatures in degC, SI units otherwise. */
typedef struct ThFluidProp {
  char name[THH_NAME_SIZE];
  double ambientTemperature;
  double gasContent; /* undissolved gas volume fraction at the reference state */
  double polytropicIndex;
  double invPolytropicIndex;
  double gasViscosity;
  double psat;  /* all gas dissolved at and above it */
  double pvaph; /* vaporisation starts below it */
  double pvapl; /* fully vaporised at and below it */
  double vapourViscosity;
  double vapourMolarMass; /* g/mol */
  double gasDensity;      /* at the reference state */
  double vapourDensity;   /* at pvaph and 273.15 K */
  double rhoRef;          /* liquid density at 101300 Pa, 0 degC */
  double format;          /* characteristic format: 2 reduced laws, 20 full, 200 Tait */
  double p0;
  double T0;
  double vref;
  double mu0;
  double cp0;
  double lambda0;
  double pmin;
  double pmax;
  double Tmin;
  double Tmax;
  double vCoeff[11];      /* a1..a11, absolute */
  double hCoeff[15];      /* h1..h15, derived at registration */
  double muCoeff[15];     /* m1..m15, decimal exponent of the viscosity */
  double cpCoeff[10];     /* c1..c10, absolute */
  double lambdaCoeff[11]; /* k1..k11, absolute */
  int taitModel;
  double taitCoeff[7];
  double heatCapCoeff[3];
  int heatCapKind;
  int muUnitKind;
  int muLawKind;
  char *muLawText;
  int muLawId;
  int lambdaLawKind;
  char *lambdaLawText;
  int lambdaLawId;
  int gammaSplineId;
  int defined;
  int userMode; /* 0 built-in laws, 1 stub hooks, 2 p,T callbacks, 3 node hooks */
  int pminWarnGiven;
  int pmaxWarnGiven;
  int TminWarnGiven;
  int TmaxWarnGiven;
  int vLimitState;
  int rhoLimitState;
  int muLimitState;
  int cpLimitState;
  int lambdaLimitState;
  int bmLimitState;
  int rhoRefPending;
  char *pvaphLawText;
  char *pvaplLawText;
  int pvaphLawId;
  int pvaplLawId;
  ThPtCavCallback rhoCallback;
  ThPtCavCallback extraCallback1;
  ThPtCavCallback extraCallback2;
  ThPtCavCallback muCallback;
  ThPtCallback cpCallback;
  ThPtCallback lambdaCallback;
  ThPtCavCallback bmCallback;
  ThPtCallback alphaCallback;
  ThPtCallback hCallback;
  ThPtCallback sCallback;
  int cavModel; /* 0 none, 1 diesel, 2 standard, 3 vapour-pressure laws + standard */
  int tempMode;
  int initTempOption;
  int isentropicSplineId;
  double gasCp;
  double vapourCp;
  double gasLambda;
  double vapourLambda;
  double xgDefault;
  double aerationTimeConstant;
  double cavitationTimeConstant;
  int aeropt;                           /* 1 constant gas, 2 xg a state, 3 xg and xu states */
  ThNodeHook nodeHooks[THH_NODE_HOOKS]; /* slots 1, 18, 25 hold the other hook types */
} ThFluidProp;

/* The registry, in the "THH_Fluid" property slot. */
typedef struct THH_Fluid {
  ThFluidProp *items; /* record k is fluid number k + 1 */
  int count;          /* largest fluid number created */
  int firstActive;    /* smallest fluid number created, 0 while none */
  int checksOff;      /* range checks suppressed while not 0 */
  int registering;    /* 1 while a registration evaluates the reference density */
} THH_Fluid;

/* One node: a fluid and the caller's pressure, temperature and gas fractions,
 * with a cache of the state's most used properties. */
struct ThhNode {
  void *userptr;
  double *p;
  double pinit;
  double *T;
  double tinit;
  double *xg;
  double xgLocal;
  double *xu;
  double xuLocal;
  double *dp;
  double *dT;
  double *dxg;
  double *dxu;
  int isentropicSplineId;
  int xuInitOption;
  ThFluidProp *fluid;
  int fi;
  char name[THH_NODE_NAME_SIZE];
  int instance;
  int kind; /* 0 states, 1 registered non-states, 2 temporary */
  int rhoValid;
  int hValid;
  int muValid;
  int thetaValid;
  double pKey;
  double TKey;
  double xgKey;
  double xuKey;
  double rhoCached;
  double muCached;
  double hCached;
  double thetaCached;
};

/* The node table, in the "THH_Nodes" property slot. A node's index is its
 * position in items; callers hold it as a real. */
typedef struct THH_Nodes {
  ThhNode *items;
  int count;
} THH_Nodes;

/* The "THH_ZW_Props" property set: the current fluid record array. */
typedef struct THH_ZW_Props {
  ThFluidProp *fluids;
} THH_ZW_Props;

/* ---- Registry and records ---- */
THH_Fluid *InitGlobalThhPropsIfNecessary(void);
ThFluidProp *thCreateFluidProp(int n);
void RegisterThFluidProp_(const double *characteristic, const char *name, int n, int cavModel);
double tfsetuserd_(int n);
ThFluidProp *thhpuserd_(int n, ThPtCavCallback rho, ThPtCavCallback extra1, ThPtCavCallback extra2,
                        ThPtCavCallback mu, ThPtCallback cp, ThPtCallback lambda,
                        ThPtCavCallback bm, ThPtCallback alpha, ThPtCallback h);
ThFluidProp *thhpuserd2_(int n, ThPtCavCallback rho, ThPtCavCallback mu, ThPtCallback cp,
                         ThPtCallback lambda, ThPtCavCallback bm, ThPtCallback alpha,
                         ThPtCallback h);
ThFluidProp *thhpuserdnode_(int n, ThNodeHook rho, ThNodeHook mu, ThNodeHook cp, ThNodeHook lambda,
                            ThNodeHook bm, ThNodeHook alpha, ThNodeHook h, ThNodeHook s,
                            ThNodeHook bms, ThNodeHook gamma, ThNodeHook voidContent);
int tfsetaerdyn_(int *aeropt, double *aerationTime, double *cavitationTime, int *n);
int tfgetaeropt_(int *n);
ThFluidProp *tfgetfluid_(int *n);
void thcheckfluid_(int *n);
int thcheckind_(int *n);
void displayTHHwarnings_(int *newFlag, int *oldFlag);
double thambt_(void);
int SetCStr(char **text, const char *value);
void clearThFluid(ThFluidProp *fluid);
void ReInitThhFluidProps(int status, void *slot);

/* Placeholder user properties (fluids registered with tfsetuserd_). */
double tfuserdrho_(double *p, double *T, int *n);
double tfuserdbm_(double *p, double *T, int *n);
double tfuserdalpha_(double *p, double *T, int *n);
double tfuserdmu_(double *p, double *T, int *n);
double tfuserdlam_(double *p, double *T, int *n);
double tfuserdcp_(double *p, double *T, int *n);
double tfuserdh_(double *p, double *T, int *n);
double tfuserds_(double *p, double *T, int *n);

/* ---- The "THH_ZW_Props" property set ---- */
THH_ZW_Props *InitGlobalZwThhPropsIfNecessary(void);
void setThFluidPtr(ThFluidProp *fluids);
void ReInitZwThhFluidProps(int status, void *slot);

/* ---- Range checks, limiters, released-gas and vapour fractions ---- */
int thcheckpt_(double *p, double *T, int *n);
int thcheckptnode_(ThhNode *node);
int thdlimitp_(double *p, int *n, const char *owner, int *instance, int *state);
int thdlimitt_(double *T, int *n, const char *owner, int *instance, int *state);
double tftheta_(ThhNode *node);
double tfdthetadp_(ThhNode *node);
double tfdthetadt_(ThhNode *node);
double tfphivap_(ThhNode *node);
double tfdphivapdp_(ThhNode *node);
double tfdphivapdt_(ThhNode *node, double *dpvaphdT);
double tfdpvaphdt(ThhNode *node);

/* ---- Nodes ---- */
ThhNode *tfnodepti_(ThhNode *node, double *p, double *T, int *n);
ThhNode *tfnodeptix_(ThhNode *node, double *p, double *T, int *n, double *xg, double *xu);
double tfxueq_(ThhNode *node);

/* ---- Node table ----
 * Registered nodes live in the table for the run and are named by their
 * index held as a real (truncated towards zero). An index outside the table
 * ends the run. Nodes that read their own xgLocal/xuLocal are re-pointed
 * whenever the table grows, so those addresses stay valid; the caller's
 * variables a node points at must outlive the node's use. */
THH_Nodes *InitGlobalThhNodesIfNecessary(void);
void tfcreatethhnode_(ThhNode **node, int *index);
ThhNode *GetThhNode(int index);
ThhNode *tfgetnode_(double *id);
void tffreethhnodes(int status, void *slot);

/* A table node set up as a temporary one on the first call of the run;
 * nullptr on later calls. */
ThhNode *tfregisternode_(double *p, double *T, int *n);
/* Registers a submodel's node (kind 0: its variables are states; 1: they are
 * not). expected: the gas option the submodel was built for, -1 for any.
 * xuInit: 1 undissolved fraction from equilibrium, 2 as given. status is
 * raised to 1 on a warning and 2 on an error that stops the registration;
 * fatal inconsistencies end the run. Writes the node index into *id. */
void tfregisternode2_(double *p, double *T, double *xg, double *xu, int *n, int kind, double *id,
                      int *expected, int *xuInit, int *status, const char *owner, int instance);
void tfregisternode2f_(double *p, double *T, double *xg, double *xu, int *n, int *kind, double *id,
                       int *expected, int *xuInit, int *status);
/* A node for a caller without registration. With *idIn -1 the node is
 * created on the first call of the run (its index goes to *idOut) and reused
 * from *idOut afterwards. With another *idIn only the pressure is re-attached:
 * the node keeps the temperature address it had, so that variable must
 * outlive every later use of the node. */
void tfnodeupdate_(double *p, double *T, int *n, double *idIn, double *idOut);
/* Re-attach a registered node to its owner's variables at each evaluation;
 * the cache is refilled when the state changed. */
double tfexportnode_(double *p, double *T, double *xg, double *xu, double *id);
void tfsetnodeadd_(double *id, double *p, double *T, double *xg, double *xu, double *dp,
                   double *dT, double *dxg, double *dxu);
/* Fills the node cache: density, released-gas fraction, enthalpy, viscosity. */
void tfcompfp_(ThhNode *node);

/* Gas fractions and fluid of a node, by node or by id. */
double tfxunode_(ThhNode *node);
double tfxgnode_(ThhNode *node);
double tfxueqid_(double *id);
double tfxuid_(double *id);
double tfxgid_(double *id);
int tffinodeid_(double *id);
double tfthetaid_(double *id);
double tfdthetadpid_(double *id);

/* Getters and setters on a node. */
double tfnode_get_p_(ThhNode *node);
double tfnode_get_t_(ThhNode *node);
double tfnode_get_xg_(ThhNode *node);
double tfnode_get_xu_(ThhNode *node);
ThFluidProp *tfnode_get_fluid_(ThhNode *node);
int tfnode_get_fi_(ThhNode *node);
char *tfnode_get_name_(ThhNode *node);
int tfnode_get_instance_(ThhNode *node);
double tfnode_get_pinit_(ThhNode *node);
double tfnode_get_tinit_(ThhNode *node);
void tfnode_set_dp_(ThhNode *node, double value);
void tfnode_set_dt_(ThhNode *node, double value);
void tfnode_set_dxg_(ThhNode *node, double value);
void tfnode_set_dxu_(ThhNode *node, double value);
void *tfnode_get_userptr_(ThhNode *node);
void tfnode_set_userptr_(ThhNode *node, void *userptr);

/* Fluid settings read by the node operations; a missing record prints a
 * message and gives -1, -1 and 20.0. */
int tfgetmode_(int *n);
int tfgetinittemp_(int *n);
double tfgetambt_(int *n);
/* Enable or disable the state stored at the address. */
int tfenableState_(double *state);
int tfdisableState_(double *state);

/* ---- Node temperature by the fluid's temperature mode ----
 * 1 a state (left alone), 2 isentropic, 3 and 5 the base temperature, 4 the
 * base temperature with a pressure correction. The base temperature is the
 * fluid's ambient temperature when its initTempOption is 1, else the node's
 * (or the given) start temperature. */
void tftnode_(ThhNode *node);
void tfmanagetemp_(double *p, double *T, double *pStart, double *TStart, int *n);
/* tfmanagetemp_ at the node's pressure (Pa) from (pinit, tinit). */
void UpdateNodeTemp(ThhNode *node);
int tfmanagetemps_(int *n);
void tfmanagetemps2_(void);

/* ---- Vapour-pressure laws and cavitation data ----
 * Laws of cavitation model 3: texts giving pvaph and pvapl in barA from T in
 * degC, each an expression in T or a 1-D table file. 0 when both are
 * installed (the pressures then hold their values at 0 degC), 2 when one
 * cannot be built. */
int thh_set_pvap_laws_(const char *pvaphLaw, const char *pvaplLaw, int *fluid);
/* Re-evaluates pvaph and pvapl at T (degC); inconsistent laws end the run.
 * The pressures are one value per fluid, valid until the next reset. */
int thh_reset_pvap_(double *T, int *fluid);
void thh_reset_psat_(double *psat, int *fluid);
/* The quantities a user's property callback needs for the mixture laws. */
void cavitationparam_(ThhNode *node, double *rhoLiquid, double *theta, double *dthetadp,
                      double *phi, double *dphidp, double *rhoL0, double *rhoV0, double *vL,
                      double *vG, double *vV, double *rhoRef);
/* Completes the cavitation data of a fluid registered with thhpuserd_. Its
 * reference density (cavitation models other than 1) is the density the
 * fluid gives at 101300 Pa and 0 degC, so the density callback should return
 * the liquid density there. */
void thhpusercav_(int fluid, int model, double Tamb, double pvaph, double pvapl,
                  double vapourMolarMass, double gasViscosity, double vapourViscosity,
                  double gasPercent, double polytropicIndex, double gasDensity);

/* ---- Liquid-only volume and density ---- */
double tfvspurenode_(ThhNode *node);
double tfrholiqonlynode_(ThhNode *node);
double tfrholiqonlypti_(double *p, double *T, int *n);

/* ---- Property evaluation ----
 * tfXnode_(node) evaluates member X at a node; tfXpti_(p, T, n) at a
 * temporary node with the fluid's default gas fractions; tfXptix_(p, T, n,
 * xg, xu) with the given total and undissolved gas mass fractions. */
#define THH_PROPERTY_FORMS(X)                       \
  double tf##X##node_(ThhNode *node);               \
  double tf##X##pti_(double *p, double *T, int *n); \
  double tf##X##ptix_(double *p, double *T, int *n, double *xg, double *xu);
THH_PROPERTY_FORMS(vs)     /* specific volume, m3/kg */
THH_PROPERTY_FORMS(rho)    /* density, kg/m3 */
THH_PROPERTY_FORMS(mu)     /* dynamic viscosity, Pa s */
THH_PROPERTY_FORMS(nu)     /* kinematic viscosity, m2/s */
THH_PROPERTY_FORMS(cp)     /* specific heat, J/(kg K) */
THH_PROPERTY_FORMS(lam)    /* thermal conductivity, W/(m K) */
THH_PROPERTY_FORMS(bm)     /* bulk modulus with gas mass transfer, Pa */
THH_PROPERTY_FORMS(bm2)    /* bulk modulus without gas transfer, Pa */
THH_PROPERTY_FORMS(bms)    /* isentropic bulk modulus with gas transfer, Pa */
THH_PROPERTY_FORMS(bms2)   /* isentropic bulk modulus without gas transfer, Pa */
THH_PROPERTY_FORMS(gamma)  /* specific-heat ratio */
THH_PROPERTY_FORMS(alpha)  /* thermal expansion coefficient, 1/K */
THH_PROPERTY_FORMS(alpha2) /* thermal diffusivity, m2/s */
THH_PROPERTY_FORMS(h)      /* specific enthalpy, J/kg */
THH_PROPERTY_FORMS(s)      /* specific entropy, J/(kg K) */
#undef THH_PROPERTY_FORMS
/* The same members at the registered node whose index is *id. */
double tfvsid_(double *id);
double tfrhoid_(double *id);
double tfmuid_(double *id);
double tfnuid_(double *id);
double tfcpid_(double *id);
double tflamid_(double *id);
double tfbmid_(double *id);
double tfbm2id_(double *id);
double tfbmsid_(double *id);
double tfbms2id_(double *id);
double tfgammaid_(double *id);
double tfalphaid_(double *id);
double tfalpha2id_(double *id);
double tfhid_(double *id);
double tfsid_(double *id);

/* The same p,T forms under the names the gas library uses. */
double cppti_(double *p, double *T, int *n);
double lampti_(double *p, double *T, int *n);
double alphapti_(double *p, double *T, int *n);
double alpha2pti_(double *p, double *T, int *n);
double hpti_(double *p, double *T, int *n);

/* Liquid-only members: the node member with the cavitation model taken as 0. */
double tfbmliqonlynode_(ThhNode *node);
double tfbmliqonlypti_(double *p, double *T, int *n);
double tfalphaliqonlynode_(ThhNode *node);
double tfhliqonlynode_(ThhNode *node);
double tfsliqonlynode_(ThhNode *node);

/* Reference values at 101300 Pa and 20 degC. */
double tfrho0_(int *n);
double tfnu0_(int *n);
double tfbm0_(int *n);

/* Specific-heat ratio of a node for the bulk modulus *K. */
double tfcompgamma_(ThhNode *node, double *K);

/* ---- Standard aeration and cavitation mixture (models 2 and 3) ----
 * Node forms: the node's pure-liquid value (by value) turned into the value
 * of the mixture of liquid, dissolved and free gas and vapour at the node's
 * state. A non-positive pressure at the node is set to 0, with a step
 * reduction asked for, and the law goes on at 0. Density, viscosity,
 * conductivity and specific heat must stay positive: reaching 0 in a free
 * evaluation ends the run (not for the specific heat of model 3 or while
 * the checks are off). Under model 3 the vapour pressures are those of the
 * last thh_reset_pvap_, which the node evaluation makes first. */
double tfrhocavnode_(ThhNode *node, double rhoL);
double tfmucavnode_(ThhNode *node, double rhoL, double muL);
double tflamcavnode_(ThhNode *node, double lamL);
double tfcpcavnode_(ThhNode *node, double cpL);
double tfbmcavnode_(ThhNode *node, double rhoL, double bmL); /* without gas transfer */
double tfalphacavnode_(ThhNode *node, double rhoL, double alphaL);
double tfhcavnode_(ThhNode *node, double hL);
double tfscavnode_(ThhNode *node, double sL);
/* Gas and vapour state laws at the node's state. */
double tfrhogas_(ThhNode *node);
double tfrhovap_(ThhNode *node);
double tfhvapcavnode_(ThhNode *node);
double tfsvapcav_(ThhNode *node);
/* Free-gas volume fraction of the reference state. */
double tfgetxgas_(ThhNode *node);
/* X of the node bulk modulus 1 / (1 / bm + X): the gas released or the
 * liquid vaporised by a pressure change. */
double tfgasmtransfernode_(ThhNode *node);
/* Volume fraction of gas and vapour. */
double tfvoidcontentnode_(ThhNode *node);
/* Rate of the undissolved gas fraction (1/s), the right-hand side of xu. */
double tfdxunode_(ThhNode *node);
/* Rates of density and enthalpy caused by the node's rates of xg and xu;
 * 0 for temporary nodes and under gas option 1. */
double tfdrhodx_(ThhNode *node);
double tfdhdx_(ThhNode *node);
/* The same at the registered node whose index is *id. */
double tfvoidcontentid_(double *id);
double tfdxuid_(double *id);
double tfdrhodxid_(double *id);
double tfdhdxid_(double *id);
/* By-value forms for users' property callbacks: a temporary node at
 * (p, T, fluid), the standard mixture whatever the fluid's model. */
double tfrhocav_(double *p, double *T, int *fluid, double rhoL);
double tfmucav_(double *p, double *T, int *fluid, double rhoL, double muL);
double tflamcav_(double *p, double *T, int *fluid, double lamL);
double tfcpcav_(double *p, double *T, int *fluid, double cpL);
double tfbmcav_(double *p, double *T, int *fluid, double rhoL, double bmL);
double tfalphacav_(double *p, double *T, int *fluid, double rhoL, double alphaL);
double tfhcav_(double *p, double *T, int *fluid, double hL);
double tfscav_(double *p, double *T, int *fluid, double sL);
/* Default total gas mass fraction of a fluid. */
double tfgetxmgas_(int *fluid);

/* ---- Diesel cavitation mixture (model 1) ----
 * The liquid carries its own vapour and air that never dissolves: liquid
 * (p >= pvaph), mixture (pvapl < p < pvaph) and vapour (p <= pvapl). The
 * liquid and its vapour are mixed by the vapour volume fraction, then the
 * air is added by its own. The first density evaluation after a
 * registration sets rhoRefPending fixes rhoRef and xgDefault. Node forms as
 * for the standard mixture; density, viscosity, conductivity and specific
 * heat must stay positive (the specific heat whatever the checks). */
double zwtfrhocavnode_(ThhNode *node, double rhoL);
double zwtfmucavnode_(ThhNode *node, double rhoL, double muL);
double zwtflamcavnode_(ThhNode *node, double lamL);
double zwtfcpcavnode_(ThhNode *node, double cpL);
double zwtfbmcavnode_(ThhNode *node, double rhoL, double bmL);
double zwtfalphacavnode_(ThhNode *node, double rhoL, double alphaL);
double zwtfhcavnode_(ThhNode *node, double hL);
double zwtfscavnode_(ThhNode *node, double sL);
/* Vapour and air densities, the vapour mass fraction y of the liquid-vapour
 * part with its pressure and temperature derivatives (the expansion
 * coefficients of liquid and vapour given), and the vapour enthalpy and
 * entropy. */
double zwrhovapor_(ThhNode *node);
double zwrhoair_(ThhNode *node);
double zwtfmassphivap_(ThhNode *node);
void zwtfdmassphivap_(ThhNode *node, double *rhoL, double *rhoV, double *alphaL, double *alphaV,
                      double *dydp, double *dydT);
double zwtfhvapcav_(ThhNode *node);
double zwtfsvapcav_(ThhNode *node);
/* Air volume fraction of the reference state. */
double zwtfgetxgas_(ThhNode *node);
/* The dispatching operations of the standard mixture, for model 1. */
double zwtfgasmtransfernode_(ThhNode *node);
double zwtfvoidcontentcavnode_(ThhNode *node);
double zwtfdrhodx_(ThhNode *node); /* rate of the specific volume; the caller scales by -rho */
double zwtfdhdx_(ThhNode *node);
/* Entropy change per unit pressure from vaporisation, J/(kg K Pa). */
double zwtftscav_(ThhNode *node);
/* In the mixture region only (the outputs are left alone elsewhere): T times
 * the temperature slope of the specific volume, and the enthalpy slopes of
 * vaporisation in p and T. */
void zwtfaddcav_(ThhNode *node, double *tdvdt, double *dhdp, double *dhdT);
/* By-value forms for users' property callbacks. */
double zwtfrhocav_(double *p, double *T, int *fluid, double rhoL);
double zwtfmucav_(double *p, double *T, int *fluid, double rhoL, double muL);
double zwtflamcav_(double *p, double *T, int *fluid, double lamL);
double zwtfcpcav_(double *p, double *T, int *fluid, double cpL);
double zwtfbmcav_(double *p, double *T, int *fluid, double rhoL, double bmL);
double zwtfalphacav_(double *p, double *T, int *fluid, double rhoL, double alphaL);
double zwtfhcav_(double *p, double *T, int *fluid, double hL);
double zwtfscav_(double *p, double *T, int *fluid, double sL);

/* ---- Derived property splines ----
 * Tabulated once, answered by the n-D spline service. The isentropic
 * builders switch the range checks off while they run. An evaluator whose
 * spline was never built (id -1) gives NaN after the service's message. */
/* Fluid spline of the temperature at p1 on the isentrope through (p2, T):
 * 20 x 20 x 20 points. 0, or 2 when the service refuses it. */
int tfcreate_isentropic_temp_(int *n);
double tftspti_(double *p1, double *p2, double *T, int *n);
/* Node spline from the node's start state over pressure and the gas
 * fractions (under gas option 3 the third axis is the undissolved share
 * xu / xg). 0 also when nothing is built (callback fluids), 2 on failure. */
int tfcreate_isentropic_temp_node_(ThhNode *node);
double tftsnode_(ThhNode *node);
/* The entropy the isentropic builders' target must reach, minus the
 * target's entropy at temperature *T. */
double refine_T_iso_s(double *T);
/* Entropy change per unit pressure from gas release and vaporisation. */
double tftscav_(ThhNode *node);
/* Specific-heat-ratio spline over (p, T), 50 x 50 points; none (id -1)
 * when the gas fraction is a state. */
int tfcreate_gamma_spline_(int *n);
double tfgammasplnode_(ThhNode *node);
/* One-dimensional spline of pressure against density along the fluid's
 * temperature mode from a start state; returns its id. */
int tf_create_iso_patrho_(double *pS, double *TS, int *n);

/* ---- Tait liquid model ----
 * rho = rho0 (1 - a T_K) / (1 - Ct ln(1 + (p - p0) / B)), with B = B0
 * (taitModel 1) or B0 + B1 T_K + B2 T_K^2 + B3 T_K^3 (2 or more), and a
 * heat-capacity law w = c0 + c1 dT + c2 dT^2 at p0: cp (heatCapKind 1) or
 * the speed of sound. As the model has it, the pressure correction of cp
 * and the derivative term of the enthalpy use the cubic B (and its
 * derivatives) also under taitModel 1. Outside the formulas' domain
 * (1 + P/B <= 0, a zero denominator, a T_K >= 1, or drho/dp <= 1/w^2 at p0
 * with a speed-of-sound law) the results are infinite or NaN: no guard. */
/* Lays the model over existing record n (a number without a record ends the
 * run). refAndLimits: p0, T0, pmin, pmax, Tmin, Tmax; tait: rho0, a, Ct,
 * B0..B3; heatCap: c0, c1, c2. Laws (kind 2) are expressions in T (degC) and
 * P (barA) or table files. 0, or 2 when a law cannot be created. */
int RegisterThFluidBdProp_(int *n, const char *name, double *refAndLimits, double *tait,
                           double *heatCap, int *heatCapKind, int *muUnitKind, int *muLawKind,
                           const char *muLaw, int *lambdaLawKind, const char *lambdaLaw,
                           int *taitModel);
/* The string object of a law of (T, P); units: the law's, then T's and P's.
 * The id, or -1 after a message. */
int tfbdcreatesplorexppti_(const char *text, const char *const *units);
/* Rewrite the polynomial viscosity and conductivity laws of record n about a
 * new reference state, exactly (format 20, format 2); the record. */
ThFluidProp *adapt_tffd3_advanced_polycoeffs_to_new_refs(int *n, double p0, double T0);
ThFluidProp *adapt_tffd3_simple_polycoeffs_to_new_refs(int *n, double p0, double T0);
double tfbdrhonode_(ThhNode *node);
double tfbdvsnode_(ThhNode *node);
double tfbdbmnode_(ThhNode *node);
double tfbddrhodpnode_(ThhNode *node);
double tfbddrhodtnode_(ThhNode *node);
double tfbdd2rhodt2node_(ThhNode *node);
double tfbdcpnode_(ThhNode *node);
double tfbdcppnode_(ThhNode *node); /* pressure correction of cp */
double tfbdalphanode_(ThhNode *node);
double tfbdgammanode_(ThhNode *node);
double tfbdcnode_(ThhNode *node); /* speed of sound, m/s */
double tfbdhnode_(ThhNode *node);
double tfbdsnode_(ThhNode *node);
/* The laws' values (cP or cSt; W/(m K)); NaN for a law never created. */
double tfbdviscnode_(ThhNode *node);
double tfbdlamnode_(ThhNode *node);

/* ---- Transfer file between a co-simulation master and its slaves ----
 * <circuit>.thhdp (<circuit>.thhdp.<ext> in a batch run). The master writes
 * its transferable liquids once per process (liquids of callbacks or node
 * hooks, and numbers above 100, are left out with a notice); a slave reads
 * the file before it registers a liquid of its own. Every read failure ends
 * the run. */
void masterwritethhdp(void);
void slavereadthhdp(const char *circuit, int batch, const char *ext);
/* Creates record n from the rest of its block in the open file. */
void createThFluidPropFromMaster(FILE *file, int n);

#ifdef __cplusplus
}
#endif
#endif
