// The global error of a BDF run against a problem's closed form: the largest
// deviation over every unknown at ten evenly spaced output times, the run
// integrating with rtol = atol = tol on dense storage.
//
//   double error = 0.0;
//   ASSERT_NO_FATAL_FAILURE(qortest::LargestErrorOverTenOutputs(c, tol, &error));
#ifndef QOR_TEST_BDF_GLOBAL_ERROR_H
#define QOR_TEST_BDF_GLOBAL_ERROR_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <ostream>
#include <vector>

#include "bdf_run.h"
#include "problems/dae_problems.h"

namespace qortest {

// A problem with its closed form, the end of the run and the error allowed,
// in tolerances.
struct ClosedFormCase {
  const char *name;
  problems::Problem (*make)();
  std::vector<double> (*exact)(double);
  double tend;
  double bound;
};

inline void PrintTo(const ClosedFormCase &c, std::ostream *os) { *os << c.name; }

// y' = -3 y from y = 1, and its closed form e^(-3 t).
inline problems::Problem FastDecay() { return problems::Decay::Make(3.0); }
inline std::vector<double> ExactFastDecay(double t) { return {problems::Decay::Exact(t)}; }

// Every output must be reached (result 3); a fatal failure otherwise.
inline void LargestErrorOverTenOutputs(const ClosedFormCase &c, double tol, double *error) {
  BdfRun run(c.make(), 0);
  run.SetTolerances(tol, tol);
  *error = 0.0;
  for (int k = 1; k <= 10; ++k) {
    const double tout = c.tend * k / 10.0;
    ASSERT_EQ(run.Next(tout), 3) << c.name << " tol " << tol;
    const std::vector<double> exact = c.exact(tout);
    for (int i = 0; i < run.n; ++i) {
      const size_t u = static_cast<size_t>(i);
      *error = std::fmax(*error, std::fabs(run.y[u] - exact[u]));
    }
  }
}

}  // namespace qortest

#endif  // QOR_TEST_BDF_GLOBAL_ERROR_H
