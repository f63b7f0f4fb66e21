// Checks one Jacobian column of a started network against the full residual,
// the way the integrator uses it: the base residual with the flag locked, the
// unknown perturbed as ddajac perturbs it (delta on y[c], cj delta on y'[c]),
// the column slot called on a sentinel-filled and on a base-filled row vector,
// and a full residual at the perturbed point. Every comparison is bit for bit.
// The residual runs at the base point again at the end, so columns can be
// checked one after another.
#ifndef QOR_TESTS_CIRCUIT_COLUMN_EQUIVALENCE_H
#define QOR_TESTS_CIRCUIT_COLUMN_EQUIVALENCE_H

#include <string>
#include <utility>
#include <vector>

#include "runtime/global_system.h"

namespace qortest {

struct ColumnPerturbation {
  double delta = 1e-7;
  double cj = 10.0;
};

struct ColumnCheck {
  int column = -1;
  // Rows the column wrote over the sentinel, in increasing order.
  std::vector<int> rowsWritten;
  // Every step the column ran, as the evaluator's observer saw it:
  // (QorNetStepKind, index), in order.
  std::vector<std::pair<int, int>> steps;
  // Rows where the column on the base residual differs from the full
  // residual at the perturbed point.
  std::vector<int> rowMismatches;
  // Variables not restored bit for bit by either column call.
  std::vector<int> variablesChanged;
  // An unknown or derivative the column changed.
  bool vectorsChanged = false;

  bool Equivalent() const {
    return rowMismatches.empty() && variablesChanged.empty() && !vectorsChanged;
  }
  // The steps of one kind, in order (the rows, the run calls ...).
  std::vector<int> StepsOf(int kind) const;
  // A readable account of what differs, for failure messages.
  std::string Describe() const;
};

// system holds a started model; y and yp are the base point (numUnknowns
// entries each) and t the time of the evaluations.
ColumnCheck CheckColumn(GlobalSystem *system, double t, const std::vector<double> &y,
                        const std::vector<double> &yp, int column, ColumnPerturbation p = {});

// A whole Jacobian's columns as ddajac forms them: the full residual at each
// column's perturbed point formed first, then one base residual at (y, yp)
// with the flag locked and the columns in `order` one after another on
// copies of the base rows, with no other evaluation between them and the
// library memories put back before each as ddajac puts them back. Each
// column so meets the derivative entries as the column before it left them,
// not as a residual left them. One check per column of
// `order` (rows against the full residual, every variable against the base
// residual's after the column, the vectors unchanged; steps not recorded).
std::vector<ColumnCheck> CheckColumnsInARow(GlobalSystem *system, double t, const std::vector<double> &y,
                                            const std::vector<double> &yp, const std::vector<int> &order,
                                            ColumnPerturbation p = {});

// Bitwise equality of doubles (a NaN equals itself, 0 and -0 differ).
bool SameBits(double a, double b);

}  // namespace qortest

#endif
