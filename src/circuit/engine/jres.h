// The Jacobian-column entry of a generated network. The integrator perturbs
// one unknown, fills the row vector with the residual of the unperturbed
// point and calls this entry; it re-runs only the residual steps that depend
// on that unknown (the column's list, cut out of the residual's list when the
// network was generated) and overwrites the rows they reach. Everything else
// is taken as the preceding full residual left it, which is why the caller
// evaluates the residual at the unperturbed point right before the first
// column of a Jacobian.
#ifndef QOR_CIRCUIT_JRES_H
#define QOR_CIRCUIT_JRES_H

#include "circuit/engine/evaluator.h"

namespace qorcircuit {

// Net returns the network's one evaluator; the descriptor's Jacobian-column
// slot holds Jres<Net>.
template <Evaluator &(*Net)()>
void Jres(GlobalSystem *system, double t, double *y, double *yp, double *delta, int column) {
  Net().Column(system, t, y, yp, delta, column);
}

}  // namespace qorcircuit

#endif
