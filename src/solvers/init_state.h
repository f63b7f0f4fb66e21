/* The consistent initialisation's process-wide settings that the iteration
 * matrix helpers, the norms and the discontinuity locator read: the number of
 * unknowns, the minimum-discontinuity-handling switch and the mode of every
 * unknown (0 free, 1 algebraic, 2 held, 3 non-propagating). The consistent
 * initialisation fills it; tests set it directly. */
#ifndef QOR_SOLVERS_INIT_STATE_H
#define QOR_SOLVERS_INIT_STATE_H

#ifdef __cplusplus
#include <cstddef>
#include <vector>

namespace qor {

struct ConsistentInitState {
  int NEQ = 0;        /* unknowns of the model, 0 until the first search */
  int MINDISHAN = 0;  /* 1: evaluations re-choose branches on a private copy first */
  std::vector<int> MODE;

  /* The mode of unknown i; an unknown beyond the filled modes counts as free. */
  int ModeOf(int i) const {
    return (i >= 0 && static_cast<std::size_t>(i) < MODE.size()) ? MODE[static_cast<std::size_t>(i)] : 0;
  }
};

ConsistentInitState &InitState();
/* Back to the state at load: no unknowns, handling off, no modes. */
void ResetInitState();

}  // namespace qor
#endif
#endif
