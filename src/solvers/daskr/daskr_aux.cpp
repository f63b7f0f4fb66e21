// Small routines of the whole-run DAE integrator: error weights and their
// inversion, the check of a solution against the inequality constraints, the
// unit roundoff, and the family's message flag and unit.
#include <cmath>

#include "solvers/daskr/daskr.h"
#include "solvers/daskr/daskr_constraints.h"

namespace {

// The family's message unit and flag, kept for the process. No message depends
// on them (every message goes to the error stream through qorfprintf); they
// are kept so that callers setting or reading them see consistent values.
struct MessageSettings {
  static constexpr int kUnitNotSet = -1;
  static constexpr int kDefaultUnit = 6;
  int unit = kUnitNotSet;
  int flag = 1;
};

MessageSettings &FamilyMessageSettings() {
  static MessageSettings settings;
  return settings;
}

}  // namespace

extern "C" int ddawts_(int *neq, int *iwt, double *rtol, double *atol, double *y, double *wt,
                       double *, int *) {
  const bool vectors = *iwt != 0;
  for (int i = 0; i < *neq; ++i) {
    const double r = vectors ? rtol[i] : rtol[0];
    const double a = vectors ? atol[i] : atol[0];
    wt[i] = r * std::fabs(y[i]) + a;
  }
  return 0;
}

extern "C" int dinvwt_(int *neq, double *wt, int *ier) {
  // Check every weight first, so that a bad one leaves the vector untouched.
  for (int i = 0; i < *neq; ++i) {
    if (wt[i] <= 0.0) {
      *ier = i + 1;
      return 0;
    }
  }
  for (int i = 0; i < *neq; ++i) wt[i] = 1.0 / wt[i];
  *ier = 0;
  return 0;
}

extern "C" int dcnst0_(int *neq, double *y, int *icnstr, int *iret) {
  *iret = 0;
  for (int i = 0; i < *neq; ++i) {
    if (qor::daskr::ViolatesConstraint(icnstr[i], y[i])) {
      *iret = i + 1;
      return 0;
    }
  }
  return 0;
}

extern "C" int dumsum_(double *a, double *b, double *sum) {
  *sum = *a + *b;
  return 0;
}

extern "C" double d1mach1_(void) {
  // Halve u until 1 + u rounds to 1; the sum is stored through dumsum_ so that
  // no wider intermediate precision can keep 1 + u apart from 1 any longer.
  double one = 1.0;
  double u = 1.0;
  double sum = 0.0;
  do {
    u *= 0.5;
    dumsum_(&one, &u, &sum);
  } while (sum != 1.0);
  return 2.0 * u;
}

extern "C" int ixsav_(int *iwhich, int *ivalue, int *iset) {
  MessageSettings &settings = FamilyMessageSettings();
  int *slot = nullptr;
  if (*iwhich == 1) {
    if (settings.unit == MessageSettings::kUnitNotSet) settings.unit = MessageSettings::kDefaultUnit;
    slot = &settings.unit;
  } else if (*iwhich == 2) {
    slot = &settings.flag;
  } else {
    return 0;
  }
  const int previous = *slot;
  if (*iset != 0) *slot = *ivalue;
  return previous;
}

extern "C" int xsetf_(int *mflag) {
  if (*mflag == 0 || *mflag == 1) {
    int which = 2;
    int set = 1;
    ixsav_(&which, mflag, &set);
  }
  return 0;
}

extern "C" int xsetun_(int *lun) {
  if (*lun > 0) {
    int which = 1;
    int set = 1;
    ixsav_(&which, lun, &set);
  }
  return 0;
}
