// The child's side of a co-simulation link: connection to the master, and the
// exchange of inputs and flag for outputs and event flag.
#include "cosim.h"
#include "runtime/discontinuities/discontinuity.h"

namespace {

// One slave per process: whether it has connected, and the master's flag of
// the exchange in progress as received (oldflag) and as raised by chedis_.
struct SlaveState {
  int sys_slave = 0;
  int oldflag = 0;
  int newflag = 0;
};

SlaveState slaveState;

}  // namespace

extern "C" void connecDP_(int *fds, int *nreal, double *realParams, int *nint, int *intParams,
                          int *nin, int *nout) {
  int one = 1;
  sendinteger(&fds[1], &one, nreal);
  sendinteger(&fds[1], &one, nint);
  sendinteger(&fds[1], &one, nin);
  sendinteger(&fds[1], &one, nout);
  if (*nreal > 0) getdouble(&fds[0], nreal, realParams);
  if (*nint > 0) getinteger(&fds[0], nint, intParams);
  confir_(&fds[1]);
  slaveState.sys_slave = 1;
}

extern "C" void connec_(int *fds, int *nreal, double *realParams, int *nint, int *intParams,
                        int *nin, int *nout) {
  getfino(fds);
  connecDP_(fds, nreal, realParams, nint, intParams, nin, nout);
}

extern "C" void confir_(int *wfd) {
  int one = 1;
  int confirmation = 1;
  sendinteger(wfd, &one, &confirmation);
}

extern "C" void getinp_(int *rfd, int *nin, double *inputs, int *flag) {
  int one = 1;
  getdouble(rfd, nin, inputs);
  getinteger(rfd, &one, flag);
  slaveState.oldflag = *flag;
  slaveState.newflag = *flag;
}

extern "C" void chedis_(int *condition) {
  if (slaveState.oldflag == QOR_DISCON_CHECKING && *condition != 0)
    slaveState.newflag = QOR_DISCON_LOCATE;
}

extern "C" void senout_(int *wfd, int *nout, double *outputs) {
  int one = 1;
  int event = (slaveState.oldflag == QOR_DISCON_CHECKING &&
               slaveState.newflag == QOR_DISCON_LOCATE)
                  ? 1
                  : 0;
  sendouble(wfd, nout, outputs);
  sendinteger(wfd, &one, &event);
}

extern "C" int IsSlaveSystem(void) { return slaveState.sys_slave; }
