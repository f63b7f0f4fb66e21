// Bisection in the unknowns at fixed pseudo time between the last accepted
// point and the current one, for the consistent initialisation.
#include <new>
#include <vector>

#include "runtime/messages.h"
#include "solvers/accurate_jacobian.h"
#include "solvers/init_state.h"

namespace {

struct LocatorWork {
  std::vector<double> ytest;
  std::vector<double> yptest;
};

LocatorWork &Work(int n) {
  static LocatorWork work;
  const size_t need = static_cast<size_t>(n > 0 ? n : 1);
  if (work.ytest.size() < need) {
    try {
      work.ytest.resize(need);
      work.yptest.resize(need);
    } catch (const std::bad_alloc &) {
      MemoryError("LocateDiscontinuity");
    }
  }
  return work;
}

}  // namespace

extern "C" void LocateDiscontinuity(GlobalSystem *system, int n, double t, double *y, double *yp,
                                    double *phi, double *delta, int *flag) {
  const qor::ConsistentInitState &init = qor::InitState();
  LocatorWork &work = Work(n);
  double *ytest = work.ytest.data();
  double *yptest = work.yptest.data();
  auto isValue = [&init](int i) { return init.ModeOf(i) < 2; };  // unknown is y_i, else y'_i

  if (init.MINDISHAN != 0) {
    // Let the submodels choose their branches freely at the last accepted point.
    for (int i = 0; i < n; ++i) {
      ytest[i] = isValue(i) ? phi[i] : y[i];
      yptest[i] = isValue(i) ? yp[i] : phi[i];
    }
    int free = 0;
    system->slots.residual(system, t, ytest, yptest, delta, &free);
  }
  for (int i = 0; i < n; ++i) {
    if (isValue(i)) {
      yptest[i] = yp[i];
    } else {
      ytest[i] = y[i];
    }
  }
  while (*flag != 4) {
    bool settled = true;
    for (int i = 0; i < n; ++i) {
      const double current = isValue(i) ? y[i] : yp[i];
      const double mid = 0.5 * (phi[i] + current);
      (isValue(i) ? ytest : yptest)[i] = mid;
      if (mid != phi[i] && mid != current) settled = false;
    }
    *flag = 2;
    system->slots.residual(system, t, ytest, yptest, delta, flag);
    if (settled || *flag == 4) break;
    const bool crossingBeyondMid = *flag != 2;
    for (int i = 0; i < n; ++i) {
      // Recomputed: the evaluation may have written into its trial vectors.
      const double mid = 0.5 * (phi[i] + (isValue(i) ? y[i] : yp[i]));
      if (crossingBeyondMid) {
        (isValue(i) ? y : yp)[i] = mid;
      } else {
        phi[i] = mid;
      }
    }
  }
}
