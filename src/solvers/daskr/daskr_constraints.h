// The sign test of the DAE integrator's inequality constraints, shared by the
// check of the initial values and the initial-condition line search.
#ifndef QOR_SOLVERS_DASKR_CONSTRAINTS_H
#define QOR_SOLVERS_DASKR_CONSTRAINTS_H

namespace qor::daskr {

// Constraint codes: 2 y > 0, 1 y >= 0, 0 none, -1 y <= 0, -2 y < 0. Codes 2
// and -2 also limit the relative change of a Newton step.
inline bool ViolatesConstraint(int code, double y) {
  // Comparisons with a NaN are false, so a NaN violates nothing.
  switch (code) {
    case 2: return y <= 0.0;
    case 1: return y < 0.0;
    case -1: return y > 0.0;
    case -2: return y >= 0.0;
    default: return false;
  }
}

inline bool LimitsRelativeChange(int code) { return code == 2 || code == -2; }

}  // namespace qor::daskr

#endif
