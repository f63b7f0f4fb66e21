/* Whether an unknown is enabled, as the model lifecycle's state enable flags
 * report it. The lifecycle defines getStateStatus_; until a core without it
 * is linked the reference is weak and every unknown counts as enabled. */
#ifndef QOR_SOLVERS_STATE_STATUS_SEAM_H
#define QOR_SOLVERS_STATE_STATUS_SEAM_H

extern "C" int getStateStatus_(const int *i) __attribute__((weak));

namespace qor {
inline bool StateEnabled(int i) { return getStateStatus_ == nullptr || getStateStatus_(&i) != 0; }
}  // namespace qor
#endif
