/*
 * Rewrites an n-D table in place. Each axis's values first pass through that axis's
 * pre-expression, if it has one. Then every table value passes through the post-expression, whose
 * variables are the point's axis coordinates followed by its current value. Because the axes are
 * rewritten first, the post-expression sees the rewritten axes.
 */
#include "tables/nd_table_expressions.h"

#include <cstddef>
#include <vector>

#include "expressions/expressions.h"
#include "runtime/messages.h"
#include "tables/spline_services.h"

extern "C" int processdata_(int *ndim, int *counts, double *axes, double *values, char **pre,
                            const char *post, char **names) {
  // Missing input returns 0 before anything is rewritten.
  if (ndim == nullptr || *ndim < 1 || counts == nullptr || axes == nullptr ||
      values == nullptr || names == nullptr)
    return 0;
  const int axesCount = *ndim;

  // The axis values lie one axis after the other.
  std::vector<double *> axis(static_cast<size_t>(axesCount));
  size_t points = 1;
  {
    double *start = axes;
    for (int d = 0; d < axesCount; ++d) {
      // A count below 1 also returns 0, and since the pre-expressions run later, no axis has been
      // changed yet.
      if (counts[d] < 1) return 0;
      axis[static_cast<size_t>(d)] = start;
      start += counts[d];
      // The number of grid points is the product of the counts, so counts 3 and 4 give 12.
      points *= static_cast<size_t>(counts[d]);
    }
  }

  for (int d = 0; pre != nullptr && d < axesCount; ++d) {
    if (pre[d] == nullptr) continue;  // no pre-expression for this axis
    int id = CheckExpression(pre[d], 1, &names[d]);
    if (id < 0) {
      qorfprintf(stderr, "Please check the input data:\n");
      qorfprintf(stderr, "The pre-expression is '%s' for axis %d.\n", pre[d], d + 1);
      qorfprintf(stderr, "It is associated with variable name '%s'", names[d] ? names[d] : "");
      // A refused pre-expression is reported and its axis is kept unchanged; the other axes still
      // go through theirs.
      continue;
    }
    for (int i = 0; i < counts[d]; ++i) {
      double x = axis[static_cast<size_t>(d)][i];
      axis[static_cast<size_t>(d)][i] = EvaluateExpression(id, &x);
    }
    expfree_(&id);
  }

  if (post == nullptr) return 1;
  // With 2 axes, the post-expression takes three variables: the two coordinates, then the value.
  int id = CheckExpression(post, axesCount + 1, names);
  if (id < 0) {
    qorfprintf(stderr, "Please check the post-expression string.\n");
    return 0;
  }
  std::vector<int> index(static_cast<size_t>(axesCount), 0);
  std::vector<double> vars(static_cast<size_t>(axesCount) + 1);
  for (size_t p = 0; p < points; ++p) {
    for (int d = 0; d < axesCount; ++d)
      vars[static_cast<size_t>(d)] = axis[static_cast<size_t>(d)][index[static_cast<size_t>(d)]];
    const int at = getndrank_(index.data(), counts, axesCount);
    vars[static_cast<size_t>(axesCount)] = values[at];
    values[at] = EvaluateExpression(id, vars.data());
    // Next grid point, first axis fastest.
    for (int d = 0; d < axesCount; ++d) {
      // Walks the grid like an odometer, so counts {2, 3} give (0,0), (1,0), (0,1) and so on.
      if (++index[static_cast<size_t>(d)] < counts[d]) break;
      index[static_cast<size_t>(d)] = 0;
    }
  }
  expfree_(&id);
  return 1;
}
