// The transfer primitives of the slave side and the descriptor file.
#include <cstdio>

#include "cosim.h"
#include "platform/process.h"
#include "runtime/exit.h"
#include "runtime/messages.h"

namespace {

// Wire sizes: native doubles and ints, shared by both processes.
constexpr size_t sized = sizeof(double);
constexpr size_t sizei = sizeof(int);
// Both processes copy these native values onto the pipe as raw bytes, so the build stops wherever
// either size differs.
static_assert(sized == 8 && sizei == 4, "the wire carries 8-byte reals and 4-byte integers");

// A negative count moves nothing, as a count of 0 does.
size_t Bytes(const int *n, size_t size) { return (n != nullptr && *n > 0) ? *n * size : 0; }

// Every failed transfer is fatal: the message goes to the error stream and the run ends with
// status 1, so no caller carries on with a buffer that was not filled.
void Fail(const char *message) {
  qorfprintf(stderr, "%s", message);
  QorExit(1);
}

}  // namespace

extern "C" void getdouble(int *fd, int *n, double *buf) {
  // Bytes turns the count into a byte length, e.g. *n = 3 gives 3 * 8 = 24 bytes, and a null, zero
  // or negative count gives 0.
  if (qor_read_block(*fd, buf, Bytes(n, sized)) != 0)
    Fail("\n\nCannot read real numbers from pipe.\nFatal.\n");
}

extern "C" void sendouble(int *fd, int *n, double *buf) {
  if (qor_write_block(*fd, buf, Bytes(n, sized)) != 0)
    Fail("\n\nCannot write real numbers to pipe.\nFatal.\n");
}

extern "C" void getinteger(int *fd, int *n, int *buf) {
  // With *n = 4 this asks for 4 * 4 = 16 bytes.
  if (qor_read_block(*fd, buf, Bytes(n, sizei)) != 0)
    Fail("\n\nCannot read integer numbers from pipe.\nFatal.\n");
}

extern "C" void sendinteger(int *fd, int *n, int *buf) {
  if (qor_write_block(*fd, buf, Bytes(n, sizei)) != 0)
    Fail("\n\nCannot write integer numbers to pipe.\nFatal.\n");
}

// Reads the two numbers that the master's WriteDescriptorFile left in QORfileind: the child's read
// end, then its write end.
extern "C" void getfino(int *fds) {
  FILE *file = std::fopen("QORfileind", "r");
  if (file == nullptr) {
    qorfprintf(stderr, "\n\nCannot open file QORfilind\n");
    qorfprintf(stderr, "Fatal\n\n");
    QorExit(1);
  }
  int read = 0, write = 0;
  const int got = std::fscanf(file, "%d%d", &read, &write);
  // The file is closed before the count is checked, so the fatal path never leaves it open.
  std::fclose(file);
  if (got != 2) {
    qorfprintf(stderr, "\n\nCannot read file numbers from QORfilind\n");
    qorfprintf(stderr, "Fatal\n\n");
    QorExit(1);
  }
  // connecDP_ sends on fds[1] and reads from fds[0], so the order here must match the order the
  // master wrote.
  fds[0] = read;
  fds[1] = write;
}
