// Child program of the co-simulation tests: a slave built on the runtime whose
// outputs are twice its inputs and which notes the condition input0 > 1.
// QOR_SLAVE_COUNTS ("R I inputs outputs", default "2 1 3 2") sets what it
// announces; QOR_SLAVE_MODE picks a misbehaviour:
//   wrong_outputs  announce one output more than QOR_SLAVE_COUNTS says
//   stop           exit right after the connection
//   alive          send an alive word of 1 before each answer
//   alive_zero     answer the first exchange with an alive word of 0, then exit
//   pieces         write each answer in 509-byte pieces with pauses
//   report_slave   write IsSlaveSystem() before and after connecting to "slave_state.txt"
//   hello          print "hello" on standard output and "oops" on the error stream first
//   exit3          write the argument vector to "ran.txt" and exit with status 3
// Started with the master name and two descriptors after its path (the
// data-passing start) it connects with those and writes its argument vector to
// "argv.txt"; otherwise it reads "QORfileind".
// The parameters received are written to "received.txt" in the working directory.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cosim/cosim.h"
#include "runtime/exit.h"

namespace {

std::string Mode() {
  const char *mode = std::getenv("QOR_SLAVE_MODE");
  return mode ? mode : "";
}

void WritePieces(int fd, const void *data, size_t bytes) {
  const auto *at = static_cast<const char *>(data);
  for (size_t done = 0; done < bytes;) {
    const size_t piece = bytes - done < 509 ? bytes - done : 509;
    const ssize_t n = write(fd, at + done, piece);
    if (n <= 0) std::exit(2);
    done += static_cast<size_t>(n);
    usleep(1000);
  }
}

void WriteArguments(const char *file, int argc, char **argv) {
  FILE *out = std::fopen(file, "w");
  for (int i = 0; i < argc; ++i) std::fprintf(out, "%s%s", i ? " " : "", argv[i]);
  std::fprintf(out, "\n");
  std::fclose(out);
}

int Run(int argc, char **argv) {
  const std::string mode = Mode();
  if (mode == "exit3") {
    WriteArguments("ran.txt", argc, argv);
    return 3;
  }
  if (mode == "hello") {
    std::printf("hello\n");
    std::fflush(stdout);
    std::fprintf(stderr, "oops");
    std::fflush(stderr);
  }
  int nreal = 2, nint = 1, nin = 3, nout = 2;
  if (const char *counts = std::getenv("QOR_SLAVE_COUNTS"))
    std::sscanf(counts, "%d %d %d %d", &nreal, &nint, &nin, &nout);
  int announcedOut = mode == "wrong_outputs" ? nout + 1 : nout;

  std::vector<double> realParams(nreal > 0 ? nreal : 1);
  std::vector<int> intParams(nint > 0 ? nint : 1);
  int fds[2] = {-1, -1};
  const int before = IsSlaveSystem();
  if (argc >= 4) {
    WriteArguments("argv.txt", argc, argv);
    fds[0] = std::atoi(argv[2]);
    fds[1] = std::atoi(argv[3]);
    connecDP_(fds, &nreal, realParams.data(), &nint, intParams.data(), &nin, &announcedOut);
  } else {
    connec_(fds, &nreal, realParams.data(), &nint, intParams.data(), &nin, &announcedOut);
  }
  if (mode == "report_slave") {
    FILE *state = std::fopen("slave_state.txt", "w");
    std::fprintf(state, "%d %d\n", before, IsSlaveSystem());
    std::fclose(state);
  }
  if (FILE *received = std::fopen("received.txt", "w")) {
    for (int i = 0; i < nreal; ++i) std::fprintf(received, "%.17g\n", realParams[i]);
    for (int i = 0; i < nint; ++i) std::fprintf(received, "%d\n", intParams[i]);
    std::fclose(received);
  }
  if (mode == "stop") return 0;

  std::vector<double> inputs(nin > 0 ? nin : 1), outputs(nout > 0 ? nout : 1);
  for (;;) {
    int flag = 0;
    getinp_(&fds[0], &nin, inputs.data(), &flag);
    for (int i = 0; i < nout; ++i) outputs[i] = 2.0 * (i < nin ? inputs[i] : 0.0);
    if (nin > 0) {
      int condition = inputs[0] > 1.0;
      chedis_(&condition);
    }
    if (mode == "alive" || mode == "alive_zero") {
      int alive = mode == "alive" ? 1 : 0;
      int one = 1;
      sendinteger(&fds[1], &one, &alive);
      if (alive == 0) return 0;
    }
    if (mode == "pieces") {
      WritePieces(fds[1], outputs.data(), nout * sizeof(double));
      const int event = (flag == 2 && nin > 0 && inputs[0] > 1.0) ? 1 : 0;
      WritePieces(fds[1], &event, sizeof event);
    } else {
      senout_(&fds[1], &nout, outputs.data());
    }
  }
}

}  // namespace

int main(int argc, char **argv) {
  return qor::GuardStatus("slave_child", [&] { return Run(argc, argv); });
}
