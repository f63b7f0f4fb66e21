/* The submodel functions of the network, with C linkage and every argument by
 * address: <name>in_ initialises an instance, <name>_ evaluates it,
 * <name>_macro<k>_ returns one early result. The first argument is always the
 * per-type instance number. The generated call thunks of each network declare
 * the same functions from the network's tables, so a signature that differs
 * from its declaration here does not compile. */
#ifndef QOR_CIRCUIT_SUBMODELS_H
#define QOR_CIRCUIT_SUBMODELS_H

#ifdef __cplusplus
extern "C" {
#endif

/* Signal components, evaluated inline by the residual. */
void cons00in_(int *n, double *RP);
void ga00in_(int *n, double *RP);
void jun3min_(int *n);
void jun3pin_(int *n);
void splt0in_(int *n);
void splt1in_(int *n);
void ssinkin_(int *n);
void sgn10in_(int *n);

/* Thermal nodes and the fixed heat-flow port. */
void thhf0in_(int *n, double *heatFlow);
void thn02in_(int *n);
void thn03in_(int *n);
void thn05in_(int *n);
void thn06in_(int *n);

/* Two-phase nodes: the volume (cm3) and volume rate (L/min) received at each
 * branch. */
void tpfnd01in_(int *n, double *V1, double *R1, double *V2, double *R2);
void tpfnd02in_(int *n, double *V1, double *R1, double *V2, double *R2);
void tpfnd03in_(int *n, double *V1, double *R1, double *V2, double *R2);
void tpfnd11in_(int *n, double *V1, double *R1, double *V2, double *R2, double *V3, double *R3);
void tpfnd13in_(int *n, double *V1, double *R1, double *V2, double *R2, double *V3, double *R3);
void tpfnd14in_(int *n, double *V1, double *R1, double *V2, double *R2, double *V3, double *R3);

/* The pressure sensor: offset and gain, and the volume pair of its line. */
void tpfps00in_(int *n, double *RP, double *V, double *R);

/* Thermal solid definition: registers a solid material under its solid type
 * index and publishes the total mass (kg) and energy (J) of the capacities
 * made of it. */
void thsd00in_(int *n, double *RP, int *IP, char **TP, double *RS, int *IS);
void thsd00_(int *n, double *mass, double *energy, double *RP, int *IP, char **TP, double *RS,
             int *IS);

/* Thermal capacity: temperature state (degC) driven by the four port heat
 * flows (W, into the capacity). Optional variables are null pointers. */
void thc000in_(int *n, double *RP, int *IP, double *RS, int *IS, double *T, double *energy,
               double *accumulated, double *energy2);
void thc000_(int *n, double *T, double *dT, double *Q1, double *Q2, double *Q3, double *Q4,
             double *energy, double *dEnergy, double *accumulated, double *dAccumulated,
             double *power, double *energy2, double *dEnergy2, double *mass, double *RP, int *IP,
             double *RS, int *IS);

/* Conduction: heat flow into port 1 (W) from the two port temperatures, and
 * the conductivities it used (W/m/K). */
void thcd00in_(int *n, double *RP, int *IP);
void thcd00_(int *n, double *Q, double *T1, double *T2, double *lambda, double *lambda1,
             double *lambda2, double *RP, int *IP);

/* Convection between a wall (port 1) and a fluid: heat flow into the wall,
 * the dimensionless numbers and the exchange coefficient. */
void thgcv2in_(int *n, double *RP, int *IP, char **TP, double *RS, int *IS);
void thgcv2_(int *n, double *Q, double *Tw, double *Tf, double *Re, double *Pr, double *Gr,
             double *NuFree, double *NuForced, double *h, double *RP, int *IP, char **TP,
             double *RS, int *IS);

/* Controlled heat path: heat flow into port 1 from a signal and the port
 * temperature difference, never from cold to hot. */
void thcd3in_(int *n, double *RP, int *IP, char **TP, double *RS, int *IS);
void thcd3_(int *n, double *signal, double *Q, double *T1, double *T2, double *RP, int *IP,
            char **TP, double *RS, int *IS);

/* Fixed temperature source: only its start value is checked. */
void thts1in_(int *n, double *T);

/* Two-phase fluid definition: declares the fluid, publishes its critical
 * pressure (bar), temperature (degC), density (kg/m3) and molar mass
 * (g/mol); the run function, first in every evaluation, hands the flag to
 * the two-phase library and opens the fluid's mass (kg) and volume (L)
 * totals. */
void tpf_fp01in_(int *n, double *RP, int *IP, double *RS, int *IS, double *pc, double *Tc,
                 double *rhoc, double *molarMass);
void tpf_fp01_(int *n, double *mass, double *volume, double *RP, int *IP, double *RS, int *IS,
               int *flag);

/* Two-phase chamber: pressure (bar) and density states from the flows
 * entering its two ports (W, kg/s) and its heat parameter. */
void tpfch000in_(int *n, double *RP, int *IP, int *IS, double *p, double *rho, double *component);
void tpfch000_(int *n, double *p, double *dp, double *rho, double *drho, double *H1, double *M1,
               double *H2, double *M2, double *T, double *h, double *x, double *superheat,
               double *mass, double *RP, int *IP, int *IS);

/* Level vessels: pressure (bar) and mean density states; each fluid port's
 * piece returns the density at the port from the liquid level. TPFSCH00's
 * port-2 piece returns the fluid temperature (degC) of its thermal port. */
void tpffs00in_(int *n, double *RP, int *IP, double *RS, int *IS, double *p, double *C1,
                double *C2, double *C3, double *rho, double *volume);
void tpffs00_(int *n, double *p, double *dp, double *D1, double *H1, double *M1, double *D2,
              double *H2, double *M2, double *D3, double *H3, double *M3, double *rho,
              double *drho, double *T, double *level, double *mass, double *RP, int *IP,
              double *RS, int *IS);
double tpffs00_macro0_(int *n, double *p, double *rho, double *RP, int *IP, double *RS, int *IS);
double tpffs00_macro1_(int *n, double *p, double *rho, double *RP, int *IP, double *RS, int *IS);
double tpffs00_macro2_(int *n, double *p, double *rho, double *RP, int *IP, double *RS, int *IS);
void tpfsch00in_(int *n, double *RP, int *IP, double *RS, int *IS, double *p, double *C1,
                 double *C3, double *rho);
void tpfsch00_(int *n, double *p, double *dp, double *D1, double *H1, double *M1, double *T2,
               double *Q2, double *D3, double *H3, double *M3, double *rho, double *drho,
               double *level, double *mass, double *RP, int *IP, double *RS, int *IS);
double tpfsch00_macro0_(int *n, double *p, double *rho, double *RP, int *IP, double *RS, int *IS);
double tpfsch00_macro1_(int *n, double *p, double *rho, double *RP, int *IP, double *RS, int *IS);
double tpfsch00_macro2_(int *n, double *p, double *rho, double *RP, int *IP, double *RS, int *IS);

/* Constant-state source: pressure (bar), density, component number, distance
 * to the critical pressure (bar), enthalpy (kJ/kg), temperature (degC),
 * superheat (K) and vapour fraction, set once. */
void tpfcphs000in_(int *n, double *RP, int *IP, double *RS, int *IS, double *p, double *rho,
                   double *component, double *dpc, double *h, double *T, double *superheat,
                   double *x);

/* PID controller; absent parts are null pointers. The run function reads the
 * evaluation's discontinuity flag. */
void pid001in_(int *n, double *RP, int *IP, int *IS, double *filter, double *integral);
void pid001_(int *n, double *out, double *error, double *filter, double *dFilter,
             double *integral, double *dIntegral, double *proportional, double *derivative,
             double *RP, int *IP, int *IS, int *flag);

/* Pipe with heat exchange: its volume's pressure (bar) and density are
 * states; it takes the inflow at port 1, delivers through a friction path to
 * the port-2 volume (flows positive towards it) and returns the heat flow to
 * the wall (W, positive from the fluid) at the wall temperature (degC). The
 * initialisation publishes the pipe's own component index. */
void tpfphe0001in_(int *n, double *RP, int *IP, double *RS, int *IS, double *pressure,
                   double *density, double *componentOut);
void tpfphe0001_(int *n, double *P, double *dPdt, double *D, double *dDdt, double *H1, double *M1,
                 double *Q, double *Tw, double *H2, double *M2, double *P2, double *D2, double *C2,
                 double *T, double *x, double *dTsat, double *Re, double *htc, double *dP,
                 double *RP, int *IP, double *RS, int *IS, int *flag);

/* Two-phase elements between volumes. Pressures in bar, densities kg/m3,
 * component indices carried as reals, flows kg/s and W. The friction pipe's
 * flows are positive from the port-2 volume into the port-1 volume; the
 * restriction's from the port-3 volume into the port-2 volume, through an
 * opening command in [0, 1] that scales the area (published in mm**2) and the
 * square root of which scales the hydraulic diameter (mm). */
void tpfrfl000in_(int *n, double *RP, int *IP, int *IS);
void tpfrfl000_(int *n, double *H, double *M, double *P1, double *D1, double *C1, double *P2,
                double *D2, double *C2, double *Re, double *dP, double *RP, int *IP, int *IS,
                int *flag);
void tpfmgr00in_(int *n, double *RP, int *IP, double *RS, int *IS);
void tpfmgr00_(int *n, double *opening, double *H, double *M, double *P2, double *D2, double *C2,
               double *P3, double *D3, double *C3, double *Re, double *K, double *dP, double *area,
               double *diameter, double *RP, int *IP, double *RS, int *IS, int *flag);

/* State sensor on a two-phase volume. The macro piece returns
 * (property - offset) x gain of the chosen property and keeps the whole state
 * in the real store; the run function publishes it (bar, degC, kJ/kg,
 * kJ/(kg K), J/(kg K), Pa s, W/(m K), N/m). */
void tpfgs010in_(int *n, double *RP, int *IP, double *RS, int *IS, double *zero1, double *zero2);
double tpfgs010_macro0_(int *n, double *P, double *D, double *C, double *RP, int *IP, double *RS,
                        int *IS);
void tpfgs010_(int *n, double *H, double *M, double *zero1, double *zero2, double *out, double *P,
               double *D, double *C, double *v, double *T, double *u, double *h, double *s,
               double *cp, double *cv, double *f, double *g, double *x, double *dTsat, double *dpc,
               double *mu, double *lambda, double *Pr, double *sigma, double *RP, int *IP,
               double *RS, int *IS);

/* Flow-rate sensor: (flow + offset) x gain, the flow in kg/s, W or L/min.
 * Note the sign of the offset, the opposite of the state sensor's. */
void tpfmfs01in_(int *n, double *RP, int *IP, double *RS, int *IS, double *out1, double *out2);
double tpfmfs01_macro0_(int *n, double *D, double *H, double *M, double *RP, int *IP, double *RS,
                        int *IS);

/* Mass-flow source into the volume at port 1: the command (kg/s) with the
 * commanded enthalpy (kJ/kg), or, when it turns negative, drawing at the
 * volume's own enthalpy. Reads the discontinuity flag, never writes it. */
void tpfmdmhs00in_(int *n, int *IP, double *RS, int *IS);
void tpfmdmhs00_(int *n, double *H, double *M, double *P, double *D, double *C, double *command,
                 double *enthalpy, int *IP, double *RS, int *IS, int *flag);

/* State setter: two input signals read as one of eight pairs, the state
 * published (bar, degC, kg/m3, kJ/kg, kJ/(kg K)) and returned as another pair:
 * first output out1, second output out2. */
void tpfgtr00in_(int *n, int *IP, double *RS, int *IS);
void tpfgtr00_(int *n, double *out2, double *out1, double *in1, double *in2, double *P, double *T,
               double *D, double *h, double *s, double *x, double *dTsat, double *Tsat, double *Pc,
               int *IP, double *RS, int *IS);

#ifdef __cplusplus
}
#endif
#endif
