/* The SPARSKIT routines the ILU preconditioner calls. The package ships no
 * header: these are its Fortran calling sequences, every argument by address,
 * arrays 1-based in their index contents (row pointers, column indices,
 * permutations). Matrices are in compressed sparse rows (a, ja, ia); the
 * factors of ilut_/ilutp_ are in modified sparse row form (alu, jlu, ju). */
#ifndef QOR_SOLVERS_SPARSKIT_H
#define QOR_SOLVERS_SPARSKIT_H

#ifdef __cplusplus
extern "C" {
#endif

/* Coordinate triplets (a, ir, jc) to compressed rows (ao, jao, iao). */
void coocsr_(int *nrow, int *nnz, double *a, int *ir, int *jc, double *ao, int *jao, int *iao);

/* b = a * diag(diag); job 0 computes the values only (b may be a). */
void amudia_(int *nrow, int *job, double *a, int *ja, int *ia, double *diag, double *b, int *jb,
             int *ib);

/* Rows scaled to unit norm (nrm 0 max, 1 sum, 2 Euclidean); diag receives the
 * inverse norms, ierr the first zero row (0 if none). job 0: values only. */
void roscal_(int *nrow, int *job, int *nrm, double *a, int *ja, int *ia, double *diag, double *b,
             int *jb, int *ib, int *ierr);

/* Breadth-first level sets from the nfirst nodes in riord (iperm(1) = 0:
 * natural order); riord receives the visiting order, levels the pointers. */
void bfs_(int *n, int *ja, int *ia, int *nfirst, int *iperm, int *mask, int *maskval, int *riord,
          int *levels, int *nlev);

/* Reverses the permutation vector riord in place. */
void rversp_(int *n, int *riord);

/* Rows by perm, columns by qperm; job 1 also permutes the values. */
void dperm_(int *nrow, double *a, int *ja, int *ia, double *ao, int *jao, int *iao, int *perm,
            int *qperm, int *job);

/* Incomplete LU with threshold; ierr 0, > 0 zero pivot, -1 .. -5 failures. */
void ilut_(int *n, double *a, int *ja, int *ia, int *lfil, double *droptol, double *alu,
           int *jlu, int *ju, int *iwk, double *w, int *jw, int *ierr);

/* The same with column pivoting: factors A Q, iperm(k) the original column
 * now in position k (2n ints). */
void ilutp_(int *n, double *a, int *ja, int *ia, int *lfil, double *droptol, double *permtol,
            int *mbloc, double *alu, int *jlu, int *ju, int *iwk, double *w, int *jw, int *iperm,
            int *ierr);

/* x = (L U)^-1 y with the factors of ilut_/ilutp_. */
void lusol_(int *n, double *y, double *x, double *alu, int *jlu, int *ju);

/* x(perm(j)) = x(j), in place. */
void dvperm_(int *n, double *x, int *perm);

#ifdef __cplusplus
}
#endif
#endif
