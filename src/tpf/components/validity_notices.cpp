// The out-of-domain notice of a component: printed once per component and
// run, in a free evaluation, so that a Jacobian perturbation or a corrector
// iteration never floods the error stream; the component carries the flag to
// its submodel, which reports a warning or ends the run.
#include <cstdio>

#include "runtime/exit.h"
#include "runtime/messages.h"
#include "tpf/components/component_access.h"
#include "tpf/components/state_validity.h"

namespace tpf {

void NoticeValidity(TpfComponent &c, const TpfFluid &f, const ValidityBreaches &b, double T,
                    double p, DensityShown density) {
  c.state = f.validity_mode;
  NoteStateRaised();
  c.noticed = 1;
  if (b.too_hot) {
    qorfprintf(stderr, "\nThe temperature (%6.2f K) exceeds the validity domain", T);
    qorfprintf(stderr, "\nMax = %6.2f K\n", f.Tmax);
  }
  if (b.too_high) {
    qorfprintf(stderr, "\nThe pressure (%9.2f BarA) exceeds the validity domain", p * 1e-5);
    qorfprintf(stderr, "\nMax = %6.2f BarA\n", f.pmax * 1e-5);
  }
  if (b.too_dense) {
    qorfprintf(stderr, "\nThe density (%6.2f kg/m**3) exceeds the validity domain", density.value);
    qorfprintf(stderr, "\nMax = %6.2f kg/m**3\n", density.limit);
  }
  if (b.below_triple) {
    qorfprintf(stderr, "\nThe temperature (%6.2f K) exceeds the validity domain", T);
    qorfprintf(stderr, "\nMin = %6.2f K\n", f.T_trip);
  }
  std::fflush(stderr);
}

void StopIfFatal(const TpfComponent &c, int fp_flag) {
  if (fp_flag == 0 || c.state != TPF_STATE_FATAL) return;
  qorfprintf(stderr, "\nFatal error !\n");
  qorfprintf(stderr, "\nTerminating the program.\n");
  std::fflush(stderr);
  QorExit(1);
}

}  // namespace tpf
