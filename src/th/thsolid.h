/* Thermal solids: materials known by a solid type index from 1 to 99, each
 * with density, specific heat and thermal conductivity as laws of the
 * temperature (degC). Solid definitions register them during initialisation;
 * capacities and conductances evaluate them in every residual evaluation.
 *
 * The registry lives in the global system's property slot "TH_Material". Its
 * records are released at the end of every run; the registry itself stays
 * until the model is unloaded.
 *
 * C linkage, not exported from the model library. Every argument is passed by
 * address, except where a declaration below takes a value. Registrations
 * return 0, or -1 after a message; a lookup of a solid that is not registered
 * ends the run. */
#ifndef QOR_TH_THSOLID_H
#define QOR_TH_THSOLID_H

#ifdef __cplusplus
extern "C" {
#endif

/* The highest solid type index. */
#define TH_MAX_SOLID_INDEX 99

/* Property models of a solid. */
enum {
  TH_SOLID_QUADRATIC = 0, /* p0 (1 + a1 (T - T0) + a2 (T - T0)^2) */
  TH_SOLID_SPLINES = 1,   /* three 1-D table files through linear or cubic splines */
  TH_SOLID_CONSTANTS = 2, /* p0 */
  TH_SOLID_STRINGS = 3    /* three string objects of "T": expressions or table files */
};

/* One solid. The twelve property doubles come first, in the order of a
 * material data file. */
typedef struct ThSolidProp {
  double T0;        /* reference temperature of the quadratic law, degC */
  double rho0;      /* kg/m**3 */
  double cp0;       /* J/kg/K */
  double lambda0;   /* W/m/K */
  double tMin;      /* validity range, degC */
  double tMax;
  double rhoA1;     /* 1/K */
  double rhoA2;     /* 1/K**2 */
  double cpA1;
  double cpA2;
  double lambdaA1;
  double lambdaA2;
  double mass;          /* total mass of the capacities made of this solid, kg */
  double **energyVars;  /* addresses of their energy variables */
  int nEnergyVars;
  int active;           /* 1 once registered */
  int tMinNotified;     /* 1 once the minimum-temperature warning was printed */
  int tMaxNotified;
  int rhoLimitState;    /* branch of the density positivity limit: 0 above, -1 at it */
  int cpLimitState;
  int modelType;        /* TH_SOLID_* */
  int rhoId;            /* spline or string-object id of each property (models 1, 3) */
  int cpId;
  int lambdaId;
  int splineKind;       /* model 1: 0 linear, 1 cubic */
  int intervalReport;   /* model 1, linear: hold flag handed to the spline evaluations */
} ThSolidProp;

/* The registry: record numbers count from 1 in registration order. */
typedef struct TH_Material {
  int solidRecord[TH_MAX_SOLID_INDEX + 1]; /* by solid type index: record number or -1 */
  int nextRecord;
  int initialised; /* 1 once solidRecord holds -1 for every index */
  int nRecords;
  ThSolidProp *records;
  int firstActive; /* smallest record number of an active record, 0 for none */
} TH_Material;

/* ---- Registration ------------------------------------------------------- */

/* Quadratic law from the twelve values of a material data file. */
int RegisterThSolidProp_(const double *T0, const double *rho0, const double *cp0,
                         const double *lambda0, const double *tMin, const double *tMax,
                         const double *rhoA1, const double *rhoA2, const double *cpA1,
                         const double *cpA2, const double *lambdaA1, const double *lambdaA2,
                         const char *text, int index);
/* Splines of three 1-D table files (every argument by value). splineKind 0
 * linear (linearEndMode at both ends, intervalReport handed to every
 * evaluation), 1 cubic (cubicEnd with startSlope and endSlope, cubicRange at
 * both ends). `unused` is not read. */
int RegisterThSolidProp1_(int splineKind, int linearEndMode, int intervalReport, int cubicEnd,
                          int cubicRange, double startSlope, double endSlope, int unused,
                          const char *rhoFile, const char *cpFile, const char *lambdaFile,
                          int index);
/* Constants, with the validity range. */
int RegisterThSolidProp2_(double rho, double cp, double lambda, const char *text,
                          const double *tMin, const double *tMax, int index);
/* String objects of "T" (expressions or 1-D table files). splineType 1
 * linear, 2 cubic; the slope arrays are ordered density, specific heat,
 * conductivity. */
int RegisterThSolidProp3_(const char *rhoText, const char *cpText, const char *lambdaText,
                          const char *text, const int *splineType, const int *linearEndMode,
                          const int *cubicEnd, const int *cubicRange, const double *startSlopes,
                          const double *endSlopes, const double *tMin, const double *tMax,
                          int index);

/* ---- Lookups -------------------------------------------------------------
 * An index of -1 stands for the solid of the lowest-numbered active record;
 * its type index is written back into *index. */
TH_Material *GetAndCheckTHSystem(int *index);
TH_Material *thchecksolid_(int *index);
ThSolidProp *GetAndCheckTHSolid(int *index);

/* ---- Evaluations (T in degC) --------------------------------------------- */
double srhoti_(const double *T, int *index);
double scpti_(const double *T, int *index);
double scpti_ptr(ThSolidProp *solid, const double *T, const int *index);
double slamti_(const double *T, int *index);
double slamti_ptr(ThSolidProp *solid, const double *T, const int *index);
/* Thermal diffusivity lambda / (rho cp), m**2/s. */
double salpha2ti_(const double *T, int *index);
/* Validity-range check: a warning once per bound in a free evaluation at or
 * beyond it, the crossing reported while branches are held. */
void thsolidcheckt_(const double *T, int *index);
void thsolidcheckt_ptr(ThSolidProp *solid, const double *T, const int *index);

/* ---- Totals over the capacities of a solid ------------------------------ */
void add_solidmass_(const double *mass, int *index);
double get_solidmass_(int *index);
void add_solidenergy_(double *variable, int *index);
double get_solidenergy_(int *index);

/* ---- Material data files --------------------------------------------------
 * The first *n values of a 0-D table file: 1, or 0 when the file is
 * unreadable or holds fewer than *n values. */
int rtabprops_(const char *name, double *values, const int *n);

/* ---- Life cycle (internal) ----------------------------------------------- */
TH_Material *InitGlobalTHSystem(void);
void inisprop_(TH_Material *registry);
ThSolidProp *thCreateSolidProp(TH_Material *registry, int number);
/* End of run: releases the records and resets the counters. */
void FreeThSolidProps(int status, void *registry);

#ifdef __cplusplus
}
#endif
#endif
