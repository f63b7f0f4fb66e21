/* Response-surface models: one or more responses given as polynomials of a
 * set of factors, read from a response-surface file and evaluated with first
 * and second derivatives.
 *
 * Orders below 3 are quadratic forms z'Qz over z = (1, x1, ..., xnf), one
 * (nf + 1) x (nf + 1) block Q per response. An order N of 3 or more is a sum
 * c[m] z[m] over the binomial(nf + N, N) monomials of degree at most N, one
 * coefficient per monomial (a block of that many rows of one column). The
 * monomials are the non-decreasing sequences b1 <= ... <= bN over 0 .. nf in
 * lexicographic order (entry 0 the constant 1, entry k factor k); for nf = 2,
 * N = 3: 1, x1, x2, x1^2, x1 x2, x2^2, x1^3, x1^2 x2, x1 x2^2, x2^3.
 *
 * Models live in one process-wide store named by id (the index); an entry
 * freed by a failed creation is reused, and the whole store is emptied at the
 * end of the run. C linkage, not exported from the model library. */
#ifndef QOR_TABLES_RSM_H
#define QOR_TABLES_RSM_H

#ifdef __cplusplus
#include <string>
#include <vector>

/* One model. An entry without blocks is free. */
struct RsmSpace {
  int order = -1;
  int factorCount = 0;
  int responseCount = 0;
  std::vector<std::string> factorNames;   /* empty when none were given */
  std::vector<std::string> responseNames; /* empty when none were given */
  /* blocks[response][row * columns + column] */
  std::vector<std::vector<double>> blocks;
  /* Monomial vector of the evaluation in progress, one entry per row. */
  std::vector<double> work;
  int rows = 0;
  int columns = 0;
  /* Orders 3 and above: exponents[factor][row], the exponent of the factor
   * in each monomial; empty otherwise. */
  std::vector<std::vector<int>> exponents;
  int id = -1;

  bool IsFree() const { return blocks.empty(); }
};

extern "C" {
#else
typedef struct RsmSpace RsmSpace;
#endif

/* Reads a response-surface file (opened by its name as given). *order is set
 * to -1 and *blocks to NULL first; *nf and *nr keep the caller's values until
 * the file's factor and response sections set them. On success *blocks holds
 * nr new blocks (blocks[response][row][column]) for rsmfreelist_, and the
 * name lists asked for (each pointer may be NULL) are new arrays of new
 * texts; the unused-input lists have one NULL entry more than their section's
 * count. Returns 1, or 0 after a message with every list left NULL. */
int rsmread_(const char *name, int *nf, int *nr, char ***factorNames, char ***responseNames,
             double ****blocks, char ***unusedNames, char ***unusedValues, int *order);
/* Frees the blocks that rsmread_ returned (the row count follows from the
 * order and nf). */
void rsmfreelist_(const int *order, const int *nf, const int *nr, double ***blocks);

/* Creates a model from blocks in the layout rsmread_ gives, copying the
 * coefficients and the names (each list may be NULL): its id, or -1 after
 * "\nUnable to initialize response surface.\n". */
int rsminit_(const int *order, const int *nf, const int *nr, double ***blocks, char **factorNames,
             char **responseNames);

/* Evaluations: response 1 .. nr into out[0], or every response into
 * out[0 .. nr-1] for -1; directions count factors from 1. Each returns 1, or
 * 0 after a message for an invalid id, response or direction. */
int rsmeval_(const int *id, const int *response, const double *x, double *out);
int rsmevald_(const int *id, const int *response, const int *direction, const double *x,
              double *out);
int rsmevald2_(const int *id, const int *response, const int *directions, const double *x,
               double *out);
/* Every first derivative: out[i * nf + j] is that of response i by factor
 * j + 1 (i = 0 for a single response). */
int rsmevalalld_(const int *id, const int *response, const double *x, double *out);
/* Every second derivative of the upper triangle, row by row ((1,1), (1,2) ..
 * (1,nf), (2,2) ..), nf (nf + 1) / 2 values per response. */
int rsmevalalld2_(const int *id, const int *response, const double *x, double *out);

/* A new entry of the store (the first free one, else appended) with zeroed
 * blocks and, for orders 3 and above, room for the exponents; NULL for counts
 * the store cannot hold. Allocation failures end the run. */
RsmSpace *CreateRsmSpace(int order, int nf, int nr, char **factorNames, char **responseNames);
/* Frees an entry, leaving it free for the next creation. */
void rsmfree_(const int *id);
/* Empties the store; registered for the end of the run. */
void FreeAllRSM(void);

/* Number of monomials of degree at most `order` in nf factors, minus one:
 * binomial(nf + order, order) - 1; -1 when that does not fit in an int. */
int rsmGetNewInputDim(int nf, int order);
/* Fills the exponents of a model of order 3 or more. */
void GetFactorPower(RsmSpace *model);
/* z = the monomials of degree at most `degree` at x, in the order above. */
void CreateRsmNewInputVector(const RsmSpace *model, int degree, const double *x, double *z);

#ifdef __cplusplus
}
#endif
#endif
