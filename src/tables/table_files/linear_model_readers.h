/* Readers of linear state-space models from text files.
 *
 * qorreadjac_ takes a Jacobian file: a first line with the numbers of states,
 * inputs and outputs, then the matrices A (states x states), B (states x
 * inputs), C (outputs x states) and D (outputs x inputs) as white-space
 * separated numbers in file order, then optionally the initial states, one per
 * line. A file that goes on with an "Index of nilpotency" line comes from a
 * differential-algebraic linearisation and is refused: such a model is no
 * state-space model. The implicit-model linear analysis always writes that
 * line, so its files are refused here; the explicit-model files are read.
 *
 * qorreadssp_ takes a state-space file: a "STATSP" line, three count lines
 * (named by "number of states/inputs/outputs" or by their position), then one
 * value per line: A, B, C, D and the initial states. Transfer-function files
 * ("TRANSF") are refused.
 *
 * Both set the counts to 0 and the five arrays to NULL first and return 1 or
 * 0. On success the arrays are new (malloc) and owned by the caller; x0 stays
 * NULL when the file holds no complete set of initial states. On failure the
 * counts stay 0 and every array NULL. */
#ifndef QOR_TABLES_LINEAR_MODEL_READERS_H
#define QOR_TABLES_LINEAR_MODEL_READERS_H

#ifdef __cplusplus
extern "C" {
#endif

/* A matrix of a Jacobian file that holds too few values ends the run through
 * DisplayMessage ("Unable to read A matrix." and so on). */
int qorreadjac_(const char *name, int *states, int *inputs, int *outputs, double **A,
                double **B, double **C, double **D, double **x0);
int qorreadssp_(const char *name, int *states, int *inputs, int *outputs, double **A,
                double **B, double **C, double **D, double **x0);

#ifdef __cplusplus
}
#endif
#endif
