// The state the explicit-model integrator's routines share (an adaptation of
// LSODA: Adams and BDF formulas in Nordsieck form with automatic switching):
// the step record, the method-switching record, the set-up values of the last
// start, and the model evaluation with minimum discontinuity handling. One
// explicit integration runs at a time in a process; the state carries over
// from one call, and one run, to the next. Internal to the integrator.
#ifndef QOR_SOLVERS_LSODA_STATE_H
#define QOR_SOLVERS_LSODA_STATE_H

#include <limits>
#include <vector>

#include "runtime/global_system.h"

// Largest Adams order and the number of rows of the coefficient tables.
#define QOR_LSODA_MAXORD 12

// The step record, fields in their historical order.
struct STODA {
  int nq;         // current method order
  int maxord;     // largest order of the current method
  int nqu;        // order of the last successful step
  int meth;       // 1 Adams (non-stiff), 2 BDF (stiff)
  int panic_stop; // panic step reductions came too often
  int ipup;       // refresh the iteration matrix
  int ierpj;      // iteration-matrix set-up failed
  int kflag;      // 0 success, -1 error tests, -2 corrector, -4 stop in a failed step
  int miter;      // 0 functional iteration, 2 Newton with a difference matrix
  int jstart;     // 0 fresh start, -1 start again, > 0 continue
  int msbp;       // accepted steps between matrix refreshes
  int mxncf;      // corrector failures allowed in one step
  double h;       // step size
  double hu;      // last successful step
  double hmin;    // smallest step
  double h0;      // initial step
  double tn;      // time of the history array
  double rc;      // current over last h el(1)
  double uround;  // unit roundoff
  double crate;   // corrector convergence-rate estimate
  double el0;     // el(1) of the current order
  double hmxi;    // inverse of the largest step
  double ccmax;   // relative change of rc that forces a refresh
  double elco[QOR_LSODA_MAXORD][13];  // corrector coefficients by order
  double el[13];                      // those of the current order
  double tesco[QOR_LSODA_MAXORD][3];  // error-test constants by order
};

// The method-switching record, fields in their historical order.
struct lsa001_ {
  double tsw;     // time of the last switch
  double pdest;   // stiffness estimate
  double pdlast;  // previous estimate
  double ratio;   // step ratio of the switch test
  double cm1[QOR_LSODA_MAXORD];  // Adams stability coefficients by order
  double cm2[5];                 // BDF stability coefficients by order
  double pdnorm;  // norm of the iteration matrix
  int insufr;
  int insufi;
  int ixpr;
  int icount;  // accepted steps until the next switch test
  int irflag;  // switch flag
  int jtyp;    // Jacobian type: 2, full by differences
  int mused;   // method of the last successful step
  int mxordn;  // largest Adams order
  int mxords;  // largest BDF order
};

namespace qor::lsoda {

// The step routine's own values that carry over from one call, and one run,
// to the next (the rest of its working values live for one call).
struct StepState {
  int nst = 0;    // steps accepted since load; never reset
  int nslp = 0;   // nst at the last iteration-matrix evaluation
  int ialth = 0;  // steps before step size and order are reconsidered
  double rmax = 0.0;  // largest ratio of the next increase
  double hold = 0.0;  // step size at the last return
  int panic = 0;      // the next corrector-failure cut is 0.1 instead of 0.25
  int trouble_count = 0;            // panics close after their predecessor
  int num_steps_since_panic = 100;  // returns since the last panic
};

// Everything the routines share, one object per process.
struct State {
  STODA stoda{};
  lsa001_ lsa{};
  int NEQ = 0;        // equation count of the last set-up
  int MINDISHAN = 0;  // minimum discontinuity handling of the last set-up
  int int_zero = 0;
  int int_one = 1;
  int int_two = 2;
  // The free evaluation's state copy and flag word.
  std::vector<double> ycopy;
  int zero = 0;
  // The iteration matrix's column and its choice of whole evaluations (1)
  // or per-column ones (0), made at its first call (-1 before).
  std::vector<double> column;
  int UseLongFEs = -1;
  StepState step;
  // Discontinuities that only a sample evaluation revealed; the warning about
  // them is printed at the first, once per process.
  int count_overdisc = 0;
  // The print time that the sampling wrote and left as the next output time
  // (the one after it would pass the output limit), so that neither the
  // driver nor its caller writes it again; NaN when there is none. Valid
  // until the next call of the driver.
  double printedTout = std::numeric_limits<double>::quiet_NaN();
  // An output time that only ends the call (the host's time between two
  // print times): returned at, never written as a print record; NaN when
  // the output time is a print time. Set by the caller around one call.
  double hostTime = std::numeric_limits<double>::quiet_NaN();
};

State &Lsoda();
// Back to the state of a freshly loaded library, the driver's own values
// included.
void ResetLsoda();
// The driver's values kept between calls back to those of a fresh load.
void ResetDriverState();

// f(t, y) into f (n = NEQ reals) through the explicit-derivatives slot. With
// minimum discontinuity handling on and a flag other than 0 (free) or 5
// (perturbation), the model runs freely on a copy of the states; a state it
// resets during a checking evaluation (flag 2) is reported as a crossing to
// locate (flag 3, with a message in the discontinuity ring).
void evalfunc(GlobalSystem *system, double *f, double *y, double t, int *flag);

}  // namespace qor::lsoda

#endif
