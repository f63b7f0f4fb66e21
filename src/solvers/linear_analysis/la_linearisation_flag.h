// The model asks islinearization_() whether the solution it is given is a
// perturbation made by a linearisation: the flag is set for the object's
// lifetime and cleared on every way out, a fatal error included.
#ifndef QOR_SOLVERS_LINEARISATION_FLAG_H
#define QOR_SOLVERS_LINEARISATION_FLAG_H

#include "runtime/settings/run_type_flags.h"

namespace qor {

class LinearisationFlag {
 public:
  LinearisationFlag() { setislinearization_(1); }
  ~LinearisationFlag() { setislinearization_(0); }
  LinearisationFlag(const LinearisationFlag &) = delete;
  LinearisationFlag &operator=(const LinearisationFlag &) = delete;
};

}  // namespace qor

#endif
