/* Routines of the whole-run DAE integrator's family, in their published
 * calling form: every argument by address, arrays and positions 1-based in the
 * documentation, an int result of 0. Internal to the core: none of them is
 * exported, and none may bind to a BLAS or LAPACK symbol, so they are hidden
 * from every shared object the core is linked into.
 *
 * The model is evaluated only through EvalRes and JEvalRes, which take the
 * global system first. Work-array positions and lengths: daskr_layout.h. */
#ifndef QOR_SOLVERS_DASKR_H
#define QOR_SOLVERS_DASKR_H

#include <stdint.h>

#include "runtime/global_system.h"

#ifdef __cplusplus
extern "C" {
#endif

#pragma GCC visibility push(hidden)

/* ---- Auxiliaries. */

/* WT(i) = RTOL(i) |Y(i)| + ATOL(i); with iwt 0, RTOL(1) and ATOL(1) for every i.
 * rpar and ipar are not read. */
int ddawts_(int *neq, int *iwt, double *rtol, double *atol, double *y, double *wt, double *rpar,
            int *ipar);

/* Inverts the weights in place. A weight <= 0 sets ier to its 1-based index
 * (the first one) and leaves wt unchanged; otherwise ier = 0. */
int dinvwt_(int *neq, double *wt, int *ier);

/* iret = 1-based index of the first Y(i) that violates its constraint code
 * (2: > 0, 1: >= 0, -1: <= 0, -2: < 0), else 0. */
int dcnst0_(int *neq, double *y, int *icnstr, int *iret);

/* Unit roundoff, 2^-52 on IEEE doubles. */
double d1mach1_(void);

/* sum = a + b, rounded to a stored double. */
int dumsum_(double *a, double *b, double *sum);

/* Message flag (0 or 1) and message unit (positive) of the family. */
int xsetf_(int *mflag);
int xsetun_(int *lun);

/* iwhich 1: the message unit (6 until set), 2: the message flag. Returns the
 * value before the change; with *iset non-zero the value becomes *ivalue.
 * Any other iwhich returns 0 and changes nothing. */
int ixsav_(int *iwhich, int *ivalue, int *iset);

/* ---- Dense and banded LU with partial pivoting (LINPACK storage). */

/* Dense factorisation in place; info is 0 or the last step whose pivot was
 * exactly zero. The multipliers are stored negated. */
int dgefa1_(double *a, int *lda, int *n, int *ipvt, int *info);

/* Solves with dgefa1_'s factors: job 0 A x = b, any other job A^T x = b. */
int dgesl1_(double *a, int *lda, int *n, int *ipvt, double *b, int *job);

/* Band factorisation in place; abd has lda >= 2 ml + mu + 1 rows with the
 * diagonal in row ml + mu + 1. The fill-in rows 1..ml need not be cleared. */
int dgbfa_(double *abd, int *lda, int *n, int *ml, int *mu, int *ipvt, int *info);

/* Solves with dgbfa_'s factors: job 0 A x = b, any other job A^T x = b. */
int dgbsl_(double *abd, int *lda, int *n, int *ml, int *mu, int *ipvt, double *b, int *job);

/* ---- Model bridges. */

/* Whole residual at (*t, y, yprime) into delta, with IPAR(20) as the
 * evaluation's discontinuity flag (read back by the caller); ires = 0. cj and
 * rpar are not read. */
int EvalRes(GlobalSystem *sys, double *t, double *y, double *yprime, double *cj, double *delta,
            int *ires, double *rpar, int *ipar);

/* The same for difference Jacobians: always a locked evaluation, with a fresh
 * flag word per call; ipar is neither read nor written. */
int JEvalRes(GlobalSystem *sys, double *t, double *y, double *yprime, double *cj, double *delta,
             int *ires, double *rpar, int *ipar);

/* ---- The step, its norm and its interpolation. */

/* The caller's Jacobian routine of the direct method: adds dF/dy + cj dF/dy'
 * into the zeroed matrix storage pd, in the layout of the matrix type. */
typedef int (*DaskrJacobian)(double *t, double *y, double *yprime, double *pd, double *cj,
                             double *rpar, int *ipar);

/* The corrector routines' common argument list (dnedd_ direct, dnedk_
 * Krylov): prediction from phi and gamma, solution of the corrector equation
 * at t; iernls 0 converged, > 0 recoverable, < 0 unrecoverable (idid set). */
typedef int (*DaskrCorrector)(GlobalSystem *system, double *t, double *y, double *yprime,
                              int *neq, void *jac, void *psol, double *h, double *wt,
                              int *jstart, int *idid, double *rpar, int *ipar, double *phi,
                              double *gamma, double *savr, double *delta, double *e, double *wm,
                              int *iwm, double *cj, double *cjold, double *cjlast, double *s,
                              double *uround, double *epli, double *sqrtn, double *rsqrtn,
                              double *epcon, int *jcalc, int *jflg, int *kp1, int *nonneg,
                              int *ntype, int *iernls);

/* One BDF step of orders 1 to 5 from *t with step *h, with the end-of-step
 * discontinuity check. idid 1 accepted; 4 accepted with a discontinuity
 * located in it: *tdisc is the restart time, y and yprime are the solution
 * there and tleft, yleft, ypleft the solution just left of it; negative: the
 * step failed, t is back at the step start with y, yprime from the history.
 * *tout may advance while print points inside the step are written. */
int ddstp_(GlobalSystem *system, double *t, double *y, double *yprime, int *neq, void *jac,
           void *psol, double *h, double *wt, double *vt, int *jstart, int *idid, double *rpar,
           int *ipar, double *phi, double *savr, double *delta, double *e, double *wm, int *iwm,
           double *alpha, double *beta, double *gamma, double *psi, double *sigma, double *cj,
           double *cjold, double *hold, double *s, double *hmin, double *uround, double *epli,
           double *sqrtn, double *rsqrtn, double *epcon, int *iphase, int *jcalc, int *jflg,
           int *k, int *kold, int *ns, int *nonneg, int *ntype, DaskrCorrector nls,
           double *tdisc, double *smallest, double *largest, int64_t *bdf, double *tout,
           double *tleft, double *yleft, double *ypleft);

/* Weighted root-mean-square norm of v with the reciprocal weights rwt; 0 when
 * every weighted entry is 0. rpar and ipar are not read. */
double ddwnrm_(int *neq, double *v, double *rwt, double *rpar, int *ipar);

/* y and y' at xout from the interpolating polynomial of order kold held in
 * phi and psi, last updated at x. */
int ddatrp_(double *x, double *xout, double *yout, double *ypout, int *neq, int *kold,
            double *phi, double *psi);

/* ---- The direct linear method: dense or banded iteration matrix. */

/* The corrector of the direct method (DaskrCorrector). idid on failure: -8
 * singular matrix, -10 / -11 residual errors, -15 wrong linear method. */
int dnedd_(GlobalSystem *system, double *t, double *y, double *yprime, int *neq, void *jac,
           void *psol, double *h, double *wt, int *jstart, int *idid, double *rpar, int *ipar,
           double *phi, double *gamma, double *savr, double *delta, double *e, double *wm,
           int *iwm, double *cj, double *cjold, double *cjlast, double *s, double *uround,
           double *epli, double *sqrtn, double *rsqrtn, double *epcon, int *jcalc, int *jflg,
           int *kp1, int *nonneg, int *ntype, int *iernls);

/* Modified Newton iteration from the residual in delta; e accumulates the
 * corrections. iersl 1 (or -1 after an unrecoverable residual) on failure,
 * untouched on convergence. */
int dnsd_(GlobalSystem *system, double *t, double *y, double *yprime, int *neq, void *psol,
          double *wt, double *rpar, int *ipar, double *savr, double *delta, double *e,
          double *wm, int *iwm, double *cj, double *sqrtn, double *rsqrtn, double *epli,
          double *epcon, double *s, double *confac, double *tolnew, int *muldel, int *maxit,
          int *ires, int *idum, int *iersl);

/* Forms the iteration matrix dF/dy + cj dF/dy' at (t, y, yprime), delta
 * holding the residual there, and factors it; ier 0 or a zero pivot's index.
 * e is scratch. */
int dmatd_(GlobalSystem *system, int *neq, double *t, double *y, double *yprime, double *delta,
           double *cj, double *h, int *ier, double *wt, double *e, double *wm, int *iwm,
           int *ires, double *uround, void *jac, double *rpar, int *ipar);

/* delta := A^-1 delta with the factors dmatd_ left in wm and iwm. */
int dslvd_(int *neq, double *delta, double *wm, int *iwm);

/* r := A^-1 F(t, y, yprime) and fnorm its weighted norm, times tscale |cj|
 * when tscale > 0; nothing is solved when the residual fails (ires < 0). */
int dfnrmd_(GlobalSystem *system, int *neq, double *y, double *t, double *yprime, double *r,
            double *cj, double *tscale, double *wt, int *ires, double *fnorm, double *wm,
            int *iwm, double *rpar, int *ipar);

/* ---- The Krylov linear method, the initial-condition calculation and the
 * root finding. */

/* The corrector of the Krylov method (DaskrCorrector). */
int dnedk_(GlobalSystem *system, double *t, double *y, double *yprime, int *neq, void *jac,
           void *psol, double *h, double *wt, int *jstart, int *idid, double *rpar, int *ipar,
           double *phi, double *gamma, double *savr, double *delta, double *e, double *wm,
           int *iwm, double *cj, double *cjold, double *cjlast, double *s, double *uround,
           double *epli, double *sqrtn, double *rsqrtn, double *epcon, int *jcalc, int *jflg,
           int *kp1, int *nonneg, int *ntype, int *iernls);

/* Modified Newton iteration of the Krylov method from the residual in delta;
 * e accumulates the corrections. iernew 1 (or -1 after an unrecoverable
 * residual or preconditioner failure) on failure, untouched on convergence. */
int dnsk_(GlobalSystem *system, double *t, double *y, double *yprime, int *neq, void *psol,
          double *wt, double *rpar, int *ipar, double *savr, double *delta, double *e,
          double *wm, int *iwm, double *cj, double *sqrtn, double *rsqrtn, double *eplin,
          double *epcon, double *s, double *confac, double *tolnew, int *muldel, int *maxit,
          int *ires, int *iersl, int *iernew);

/* x := approximately A^-1 x by preconditioned GMRES with restarts; iersl 0
 * converged, 1 not converged, -1 unrecoverable; rhok the final residual
 * estimate. wt is scaled by rsqrtn during the call and restored. */
int dslvk_(GlobalSystem *system, int *neq, double *y, double *t, double *yprime, double *savr,
           double *x, double *wt, double *wm, int *iwm, int *ires, void *psol, int *iersl,
           double *cj, double *eplin, double *sqrtn, double *rsqrtn, double *rhok, double *rpar,
           int *ipar);

/* One GMRES pass of at most maxl iterations on the right-hand side r; z the
 * correction; iflag 0 converged, 1 reduced, 2 no reduction (z = 0), -1 / 3 a
 * failed preconditioner solve. */
int dspigm_(GlobalSystem *system, int *neq, double *t, double *y, double *yprime, double *savr,
            double *r, double *wght, int *maxl, int *maxlp1, int *kmp, double *eplin, double *cj,
            int *ires, int *nres, void *psol, int *npsl, double *z, double *v, double *hes,
            double *q, int *lgmr, double *wp, int *iwp, double *wk, double *dl, double *rhok,
            int *iflag, int *irst, int *nrsts, double *rpar, int *ipar);

/* z = wght P^-1 A (v / wght) by one residual difference; nre and npsl grow. */
int datv_(GlobalSystem *system, int *neq, double *y, double *t, double *yprime, double *savr,
          double *v, double *wght, double *yptem, int *ires, void *psol, double *z, double *vtem,
          double *wp, int *iwp, double *cj, double *eplin, int *ier, int *nre, int *npsl,
          double *rpar, int *ipar);

/* Modified Gram-Schmidt of vnew against the last kmp of the ll columns of v,
 * coefficients into column ll of hes; snormw the new vector's norm. */
int dorth_(double *vnew, double *v, double *hes, int *neq, int *ll, int *ldhes, int *kmp,
           double *snormw);

/* Givens QR of an n-column upper Hessenberg matrix (ijob 1), or of its new
 * column n (ijob > 1); q holds the rotations; info a zero diagonal's column. */
int dheqr_(double *a, int *lda, int *n, double *q, int *info, int *ijob);

/* Least-squares solution into b (n + 1 entries) with dheqr_'s factors. */
int dhels_(double *a, int *lda, int *n, double *q, double *b);

/* ---- The incomplete-LU preconditioner (parameter block in IPAR(1..11),
 * RPAR(1..2)). */

/* Checks the block; ierr 0 or the first failing check's code; stores the
 * minimum lengths of WP and IWP as far as it gets. */
int dspsetup(int *neq, int *lwp, int *liwp, double *rpar, int *ipar, int *ierr, int *lwp_min,
             int *liwp_min);

/* Builds and factors the iteration matrix at (t, y, yprime), savr the
 * residual there; ier 0 or the failure; ires -2 when the run must stop. */
int djacilu(GlobalSystem *sys, int *ires, int *neq, double *t, double *y, double *yprime,
            double *rewt, double *savr, double *wk, double *h, double *cj, double *wp, int *iwp,
            int *ier, double *rpar, int *ipar);

/* The difference iteration matrix in compressed sparse rows. */
int djcalc(GlobalSystem *sys, int *neq, double *t, double *y, double *yprime, double *savr,
           int *lbw, int *ubw, double *wk, double *rewt, void *res, double *h, double *cj,
           int *nnzmx, double *jac, int *ja, int *ia, double *tmpval, int *tmpcol, int *tmprow,
           int *ipar, double *rpar, int *ires, int *nre, int *ier);

/* Reverse breadth-first reordering of the matrix in place. */
int djreord_(int *neq, int *neqp1, int *nnzmx, char *premeth, double *jac, int *ja, int *ia,
             double *awk, int *jwk, int *iwk, int *perm, int *qperm, int *levels, int *mask,
             int *ireorder);

/* ILUT or ILUTP (premeth, 8 blank-padded characters) with its messages. */
int djilu_(int *neq, int *neqp1, int *nnzmx, double *jac, int *ja, int *ia, int *ju,
           double *plu, int *jlu, double *rwk1, int *iwk1, int *lenplumx, double *tolilut,
           int *lfililut, double *permtol, char *premeth, int *iperm, int *ier);

/* b := preconditioner solve of b; ier is always 0. */
int dpsolilu(int *neq, double *t, double *y, double *yprime, double *savr, double *wk,
             double *cj, double *wght, double *wp, int *iwp, double *b, double *eplin, int *ier,
             double *rpar, int *ipar);

/* The initial-condition search routines' common argument list (ddasid_
 * direct, ddasik_ Krylov): improve y and yprime in place; iernls 0 success, 1
 * or 2 recoverable (keep or drop the values), -1 unrecoverable. */
typedef int (*DaskrInitialSearch)(GlobalSystem *system, double *t, double *y, double *yprime,
                                  int *neq, int *icopt, int *id, void *jac, void *psol,
                                  double *h, double *tscale, double *wt, int *jskip,
                                  double *rpar, int *ipar, double *savr, double *delta,
                                  double *e, double *yic, double *ypic, double *pwk, double *wm,
                                  int *iwm, double *cj, double *uround, double *epli,
                                  double *sqrtn, double *rsqrtn, double *epconi,
                                  double *ratemx, double *stptol, int *jflg, int *icnflg,
                                  int *icnstr, int *iernls);

int ddasid_(GlobalSystem *system, double *t, double *y, double *yprime, int *neq, int *icopt,
            int *id, void *jac, void *psol, double *h, double *tscale, double *wt, int *jskip,
            double *rpar, int *ipar, double *savr, double *delta, double *e, double *yic,
            double *ypic, double *pwk, double *wm, int *iwm, double *cj, double *uround,
            double *epli, double *sqrtn, double *rsqrtn, double *epconi, double *ratemx,
            double *stptol, int *jflg, int *icnflg, int *icnstr, int *iernls);
int ddasik_(GlobalSystem *system, double *t, double *y, double *yprime, int *neq, int *icopt,
            int *id, void *jac, void *psol, double *h, double *tscale, double *wt, int *jskip,
            double *rpar, int *ipar, double *savr, double *delta, double *e, double *yic,
            double *ypic, double *pwk, double *wm, int *iwm, double *cj, double *uround,
            double *epli, double *sqrtn, double *rsqrtn, double *epconi, double *ratemx,
            double *stptol, int *jflg, int *icnflg, int *icnstr, int *iernls);

/* The direct search's Newton iteration from the residual in delta with the
 * factors in wm; iernew untouched on convergence, else 1 (maxit iterations,
 * rate <= ratemx), 2 (rate > ratemx), 3 (line search failed), -1. */
int dnsid_(GlobalSystem *system, double *t, double *y, double *yprime, int *neq, int *icopt,
           int *id, double *wt, double *rpar, int *ipar, double *delta, double *r, double *yic,
           double *ypic, double *wm, int *iwm, double *cj, double *tscale, double *epcon,
           double *ratemx, int *maxit, double *stptol, int *icnflg, int *icnstr, int *iernew);

/* One line search of the direct search along p from (y, yprime); iret 0
 * accepted (y, yprime, fnrm and r at the new point), 1 no acceptable step,
 * 2 a failed residual. p and pnrm may be shortened by the constraints. */
int dlinsd_(GlobalSystem *system, int *neq, double *y, double *t, double *yprime, double *cj,
            double *tscale, double *p, double *pnrm, double *wt, int *lsoff, double *stptol,
            int *iret, int *ires, double *wm, int *iwm, double *fnrm, int *icopt, int *id,
            double *r, double *ynew, double *ypnew, int *icnflg, int *icnstr, double *rlx,
            double *rpar, int *ipar);

/* Checks ynew against the constraint codes; a violation or a relative change
 * of rlx or more lowers tau and sets iret 1 with ivar the index concerned. */
int dcnstr_(int *neq, double *y, double *ynew, int *icnstr, double *tau, double *rlx, int *iret,
            int *ivar);

/* Trial values for the step length rl along p: option 1 moves algebraic
 * unknowns in y and differential ones in yprime, option 2 only y. */
int dyypnw_(int *neq, double *y, double *yprime, double *cj, double *rl, double *p, int *icopt,
            int *id, double *ynew, double *ypnew);

/* The preconditioner solve handed to the entry (the argument list of
 * dpsolilu): b := P^-1 b. */
typedef int (*DaskrPreconditionerSolve)(int *neq, double *t, double *y, double *yprime,
                                        double *savr, double *wk, double *cj, double *wght,
                                        double *wp, int *iwp, double *b, double *eplin,
                                        int *ier, double *rpar, int *ipar);

/* The Krylov search's Newton iteration from the residual in delta; iernew
 * untouched on convergence, else 1 (converging), 2 (not converging), 3 (a
 * failed solve or line search), -1. */
int dnsik_(GlobalSystem *system, double *t, double *y, double *yprime, int *neq, int *icopt,
           int *id, void *psol, double *wt, double *rpar, int *ipar, double *savr,
           double *delta, double *r, double *yic, double *ypic, double *pwk, double *wm,
           int *iwm, double *cj, double *tscale, double *sqrtn, double *rsqrtn, double *eplin,
           double *epcon, double *ratemx, int *maxit, double *stptol, int *icnflg, int *icnstr,
           int *iernew);

/* One line search of the Krylov search; as dlinsd_, with savr the residual at
 * the accepted point. rhok is not read. */
int dlinsk_(GlobalSystem *system, int *neq, double *y, double *t, double *yprime, double *savr,
            double *cj, double *tscale, double *p, double *pnrm, double *wt, double *sqrtn,
            double *rsqrtn, int *lsoff, double *stptol, int *iret, int *ires, void *psol,
            double *wm, int *iwm, double *rhok, double *fnrm, int *icopt, int *id, double *wp,
            int *iwp, double *r, double *eplin, double *ynew, double *ypnew, double *pwk,
            int *icnflg, int *icnstr, double *rlx, double *rpar, int *ipar);

/* Weighted norm of the preconditioned residual P^-1 savr (times tscale |cj|
 * when tscale > 0); with irin 0 savr = F(t, y, yprime) first. */
int dfnrmk_(GlobalSystem *system, int *neq, double *y, double *t, double *yprime, double *savr,
            double *r, double *cj, double *tscale, double *wt, double *sqrtn, double *rsqrtn,
            int *ires, void *psol, int *irin, int *ier, double *fnorm, double *eplin,
            double *wp, int *iwp, double *pwk, double *rpar, int *ipar);

/* Consistent initial values: idid 1 success, -12 failure. */
int ddasic_(GlobalSystem *system, double *t, double *y, double *yprime, int *neq, int *icopt,
            int *id, void *jac, void *psol, double *h, double *tscale, double *wt, int *nic,
            int *idid, double *rpar, int *ipar, double *phi, double *savr, double *delta,
            double *e, double *yic, double *ypic, double *pwk, double *wm, int *iwm,
            double *uround, double *epli, double *sqrtn, double *rsqrtn, double *epconi,
            double *stptol, int *jflg, int *icnflg, int *icnstr, DaskrInitialSearch nlsic);

/* The caller's root functions: rval = R(t, y, yp), nrt values. */
typedef int (*DaskrRootFunctions)(int *neq, double *t, double *y, double *yp, int *nrt,
                                  double *rval, double *rpar, int *ipar);

/* Reverse-communication location of the first root of R in [x0, x1] with
 * r0 = R(x0), r1 = R(x1); jflag 0 starts a search. On return jflag 1 asks for
 * rx = R(x) and another call; 2 a root at x = x1, 3 an exact zero at x1
 * without a sign change (jroot set); 4 no root, x = x1. */
int droots_(int *nrt, double *hmin, int *jflag, double *x0, double *x1, double *r0, double *r1,
            double *rx, double *x, int *jroot);

/* Root search of job 1 (start), 2 (further call) or 3 (after a step); irt 0
 * none, 1 a root at RWORK(51), negative an ill-defined root function. rt is
 * called as rt(neq, t, y, yp, nrt, rval, rpar, ipar). */
int drchek_(int *job, void *rt, int *nrt, int *neq, double *tn, double *tout, double *y,
            double *yp, double *phi, double *psi, int *kold, double *r0, double *r1, double *rx,
            int *jroot, int *irt, double *uround, int *info3, double *rwork, int *iwork,
            double *rpar, int *ipar);

/* ---- The entry. */

/* Integrates F(t, y, y') = 0, given by the model's residual slot, from *t
 * towards *tout; the outcome is *idid (3 tout reached, 4 a discontinuity:
 * restart at *t with tleft, yleft, ypleft the state just left of it, negative
 * a failure, -33 illegal input). res is never called. */
void ddaskr_(GlobalSystem *sys, void *res, int *neq, double *t, double *y, double *yprime,
             double *tout, int *info, double *rtol, double *atol, int *idid, double *rwork,
             int *lrw, int *iwork, int *liw, double *rpar, int *ipar, void *jac, void *psol,
             void *rt, int *nrt, int *jroot, double *smallest, double *largest, int64_t *bdf,
             double *tleft, double *yleft, double *ypleft);

#pragma GCC visibility pop

#ifdef __cplusplus
}

namespace qor::daskr {
/* The step's restart history (accepted steps since the last restart found by
 * the end-of-step check, and the consecutive restarts) back to its state at
 * load: it carries over from one start of the integrator to the next, but a
 * run starts it afresh. */
void ResetStepRestartHistory();
}  // namespace qor::daskr
#endif
#endif
