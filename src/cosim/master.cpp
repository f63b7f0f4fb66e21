// The master's side of a co-simulation link: starting the child, the
// connection handshake, each evaluation's exchange and the end of the run.
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "cosim.h"
#include "platform/platform.h"
#include "platform/process.h"
#include "runtime/at_end.h"
#include "runtime/discontinuities/discontinuity.h"
#include "runtime/exit.h"
#include "runtime/settings/file_names.h"
#include "runtime/global_system.h"
#include "runtime/messages.h"
#include "runtime/settings/paths.h"
#include "runtime/settings/run_type_flags.h"
#include "spawn_messages.h"

namespace {

constexpr const char *kDescriptorFile = "QORfileind";

struct FreeDeleter {
  void operator()(char *text) const { std::free(text); }
};
using HeapText = std::unique_ptr<char, FreeDeleter>;

// The link's four descriptors until the start has succeeded: whatever is
// still owned here is closed when the start ends the run.
class LinkDescriptors {
 public:
  LinkDescriptors() = default;
  ~LinkDescriptors() {
    for (int &fd : fds_) {
      qor_close(fd);
      fd = -1;
    }
  }
  LinkDescriptors(const LinkDescriptors &) = delete;
  LinkDescriptors &operator=(const LinkDescriptors &) = delete;

  // The master-to-child pipe's read end and the child-to-master pipe's write
  // end stay open in the child; the master's own ends close at every start.
  bool create() {
    int toChild[2], fromChild[2];
    if (qor_pipe(toChild, 1, 0) != 0) return false;
    fds_[0] = toChild[0];
    fds_[1] = toChild[1];
    if (qor_pipe(fromChild, 0, 1) != 0) return false;
    fds_[2] = fromChild[0];
    fds_[3] = fromChild[1];
    return true;
  }
  int childRead() const { return fds_[0]; }
  int childWrite() const { return fds_[3]; }
  // Closes this process's copies of the child's ends once the child holds
  // them: the child's death is then seen as end of file or a failed write.
  void closeChildEnds() {
    qor_close(fds_[0]);
    qor_close(fds_[3]);
    fds_[0] = fds_[3] = -1;
  }
  // Hands the master's ends to the channel, which owns them from now on.
  void release(PipeChannel *channel, int childRead, int childWrite) {
    channel->to_child_read = childRead;
    channel->to_child_write = fds_[1];
    channel->from_child_read = fds_[2];
    channel->from_child_write = childWrite;
    fds_[1] = fds_[2] = -1;
  }
  int masterWrite() const { return fds_[1]; }
  int masterRead() const { return fds_[2]; }

 private:
  int fds_[4] = {-1, -1, -1, -1};
};

// The host's pipe reader, kept in the data store by its channel redirector:
// called with a capture pipe's read end and the channel (1 standard output,
// 2 error stream), it starts reading at once and owns that end from then on.
using PipeReaderHook = void *(*)(intptr_t handle, int channel);

// Capture pipes of the child's standard output and error stream, made only
// when the host installed a reader. Their write ends go to the child alone, as
// its descriptors 1 and 2, so this process's own streams are never touched;
// this process closes its copies when the start is over.
class OutputCapture {
 public:
  OutputCapture() {
    GlobalSystem *system = GetGlobalSystem();
    void *data =
        system != nullptr ? QorGetDataStore(system, "Activate_Pipe_Reading_Thread", 0) : nullptr;
    if (data == nullptr) return;
    const auto hook = reinterpret_cast<PipeReaderHook>(data);
    errWrite_ = Open(hook, 2, "Failed to create a pipe to collect stderr from a slave subsystem.\n");
    outWrite_ = Open(hook, 1, "Failed to create a pipe to collect stdout from a slave subsystem.\n");
  }
  ~OutputCapture() {
    qor_close(errWrite_);
    qor_close(outWrite_);
  }
  OutputCapture(const OutputCapture &) = delete;
  OutputCapture &operator=(const OutputCapture &) = delete;
  // The child's stream descriptors, or -1 to share this process's stream.
  int outWrite() const { return outWrite_; }
  int errWrite() const { return errWrite_; }

 private:
  // A failure is reported and the child then shares that stream.
  static int Open(PipeReaderHook hook, int channel, const char *failure) {
    int fds[2];
    if (qor_pipe(fds, 0, 0) != 0) {
      qorfprintf(stderr, "%s", failure);
      return -1;
    }
    hook(static_cast<intptr_t>(fds[0]), channel);
    return fds[1];
  }

  int outWrite_ = -1;
  int errWrite_ = -1;
};

[[noreturn]] void FatalAfterHeader(const char *name, int instance, const char *line) {
  qorfprintf(stderr, "\n\n%s instance %d\n", name, instance);
  qorfprintf(stderr, "%s", line);
  QorExit(1);
  std::abort();  // QorExit does not return
}

int ReadOne(int fd, int *value) { return qor_read_block(fd, value, sizeof *value); }

// The counts in the order the child announces them, with their message.
struct CountCheck {
  const char *what;
  int expected;
};

// Reads the child's four counts, stops at the first that differs, sends the
// parameters and reads the confirmation.
void Handshake(const char *name, int instance, const char *shownPath, int readFd, int writeFd,
               int nreal, double *realParams, int nint, int *intParams, int nin, int nout) {
  const CountCheck checks[] = {{"real parameters", nreal},
                               {"integer parameters", nint},
                               {"inputs", nin},
                               {"outputs", nout}};
  for (const CountCheck &check : checks) {
    int announced = 0;
    if (ReadOne(readFd, &announced) != 0) {
      qorfprintf(stderr, "%s instance %d cannot read from pipe\nFatal\n\n", name, instance);
      QorExit(1);
    }
    if (announced != check.expected) {
      qorfprintf(stderr, "%s instance %d number of %s is wrong\nFatal\n", name, instance,
                 check.what);
      qorfprintf(stderr, "Executable %s expects %d.\n%s instance %d expects %d\n\n", shownPath,
                 announced, name, instance, check.expected);
      QorExit(1);
    }
  }
  const bool sent =
      (nreal <= 0 || qor_write_block(writeFd, realParams, nreal * sizeof(double)) == 0) &&
      (nint <= 0 || qor_write_block(writeFd, intParams, nint * sizeof(int)) == 0);
  if (!sent) {
    qorfprintf(stderr, "%s instance %d cannot write to pipe\nFatal\n\n", name, instance);
    QorExit(1);
  }
  int confirmation = 0;
  if (ReadOne(readFd, &confirmation) != 0) {
    qorfprintf(stderr, "%s instance %d cannot get confirmation from executable", name, instance);
    qorfprintf(stderr, "\nFatal\n\n");
    QorExit(1);
  }
}

void WriteDescriptorFile(const char *name, int instance, int childRead, int childWrite) {
  FILE *file = std::fopen(kDescriptorFile, "w");
  if (file == nullptr) FatalAfterHeader(name, instance, "Cannot open file QORFileint.\nFatal.\n\n");
  std::fprintf(file, "%d\n%d\n", childRead, childWrite);
  std::fflush(file);
  std::fclose(file);
}

}  // namespace

namespace {

// Starts the child on the prepared link with the given argument vector, its
// output captured when the host asked for that, and closes this process's
// copies of the child's ends. A failed start ends the run.
pid_t SpawnChild(const char *name, int instance, const char *program,
                 std::vector<std::string> &arguments, const char *shownPath,
                 LinkDescriptors &link) {
  std::vector<char *> argv;
  for (std::string &argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  int rc;
  {
    const OutputCapture capture;
    rc = qor_spawn(program, argv.data(), 0, capture.outWrite(), capture.errWrite(), &pid);
  }
  link.closeChildEnds();
  if (rc != 0) ReportFailedStart(name, instance, rc, shownPath);
  return pid;
}

// Registers the end actions of the started child, agrees on the counts, sends
// the parameters and hands the master's ends to the channel.
void Connect(const char *name, int instance, const char *shownPath, pid_t pid,
             LinkDescriptors &link, int childRead, int childWrite, PipeChannel *channel,
             int nreal, double *realParams, int nint, int *intParams, int nin, int nout) {
  // Registered in this order, they run the other way round: the descriptor
  // file goes before the child is stopped.
  QorInstallAtEnd(&killchild, static_cast<int>(pid));
  QorInstallAtEnd(&removeIndFile, static_cast<int>(pid));
  Handshake(name, instance, shownPath, link.masterRead(), link.masterWrite(), nreal, realParams,
            nint, intParams, nin, nout);
  link.release(channel, childRead, childWrite);
}

[[noreturn]] void MissingExecutable(const char *name, int instance, const char *shownPath) {
  qorfprintf(stderr, "\n\n%s instance %d\n", name, instance);
  qorfprintf(stderr, "Executable file %s does not exist.\nFatal.\n\n", shownPath);
  QorExit(1);
  std::abort();  // QorExit does not return
}

}  // namespace

extern "C" void OpenPipe(const char *name, int *instance, const char *path, PipeChannel *channel,
                         int nreal, double *realParams, int nint, int *intParams, int nin,
                         int nout) {
  char *expansion = nullptr;
  CheckEnvVar(path, &expansion);
  const HeapText expanded(expansion);
  const char *program = expanded ? expanded.get() : path;

  if (qor_file_access(program, 4) != 0) MissingExecutable(name, *instance, path);
  LinkDescriptors link;
  if (!link.create())
    FatalAfterHeader(name, *instance, "Can't establish pipe connection.\nFatal.\n\n");
  const int childRead = link.childRead(), childWrite = link.childWrite();
  WriteDescriptorFile(name, *instance, childRead, childWrite);

  std::vector<std::string> arguments{program};
  const pid_t pid = SpawnChild(name, *instance, program, arguments, path, link);
  qorfprintf(stderr, "Child is %d\n", static_cast<int>(pid));
  Connect(name, *instance, path, pid, link, childRead, childWrite, channel, nreal, realParams,
          nint, intParams, nin, nout);
}

extern "C" void OpenPipeDP_common(const char *name, int *instance, const char *submodelPath,
                                  PipeChannel *channel, int nreal, double *realParams, int nint,
                                  int *intParams, int nin, int nout, const char *masterName) {
  // <master>.slaves_dir/<base>_.exe, base being the submodel path after its
  // last '/'. Built to its full length; a path the system cannot use fails
  // the access test or the start.
  const std::string submodel = submodelPath != nullptr ? submodelPath : "";
  const std::string master = masterName != nullptr ? masterName : "";
  const size_t slash = submodel.rfind('/');
  const std::string base = slash == std::string::npos ? submodel : submodel.substr(slash + 1);
  const std::string program = master + ".slaves_dir/" + base + "_.exe";

  if (qor_file_access(program.c_str(), 4) != 0)
    MissingExecutable(name, *instance, program.c_str());
  const bool batch = isbatchrun_() != 0;
  const char *extension = batch ? GetFileNameExtension() : nullptr;
  if (batch && (extension == nullptr || *extension == '\0')) {
    qorfprintf(stderr, "Batch run has invalid extension. \n");
    QorExit(1);
  }
  LinkDescriptors link;
  if (!link.create())
    FatalAfterHeader(name, *instance, "Can't establish pipe connection.\nFatal.\n\n");
  const int childRead = link.childRead(), childWrite = link.childWrite();

  std::vector<std::string> arguments{program, master, std::to_string(childRead),
                                     std::to_string(childWrite)};
  if (batch) {
    arguments.emplace_back("-batch");
    arguments.emplace_back(extension);
  }
  const pid_t pid = SpawnChild(name, *instance, program.c_str(), arguments, program.c_str(), link);
  qorfprintf(stderr, "Child is %d.\n", static_cast<int>(pid));
  Connect(name, *instance, program.c_str(), pid, link, childRead, childWrite, channel, nreal,
          realParams, nint, intParams, nin, nout);
}

extern "C" void OpenPipeDP(const char *name, int *instance, const char *submodelPath,
                           PipeChannel *channel, int nreal, double *realParams, int nint,
                           int *intParams, int nin, int nout, const char *masterName) {
  OpenPipeDP_common(name, instance, submodelPath, channel, nreal, realParams, nint, intParams, nin,
                    nout, masterName);
}

extern "C" void OpenPipeDPTHH(const char *name, int *instance, const char *submodelPath,
                              PipeChannel *channel, int nreal, double *realParams, int nint,
                              int *intParams, int nin, int nout, const char *masterName) {
  OpenPipeDP_common(name, instance, submodelPath, channel, nreal, realParams, nint, intParams, nin,
                    nout, masterName);
}

extern "C" void ProcessPipeStart(const char *name, int *instance, PipeChannel *channel, int nin,
                                 double *inputs, int *flag) {
  const size_t bytes = nin > 0 ? nin * sizeof(double) : 0;
  if (qor_write_block(channel->to_child_write, inputs, bytes) != 0) {
    qorfprintf(stderr, "%s instance %d cannot write inputs to pipe\n", name, *instance);
    QorExit(1);
  }
  if (qor_write_block(channel->to_child_write, flag, sizeof *flag) != 0) {
    qorfprintf(stderr, "%s instance %d cannot write discontinuity variable to pipe\n", name,
               *instance);
    QorExit(1);
  }
}

extern "C" void ProcessPipeCollect2(const char *name, int *instance, PipeChannel *channel,
                                    int nout, double *outputs) {
  const size_t bytes = nout > 0 ? nout * sizeof(double) : 0;
  int event = 0;
  if (qor_read_block(channel->from_child_read, outputs, bytes) != 0 ||
      ReadOne(channel->from_child_read, &event) != 0) {
    qorfprintf(stderr, "%s instance %d cannot read output from pipe\n", name, *instance);
    QorExit(1);
  }
  disloc_(&event);
}

extern "C" void ProcessPipeCollect(const char *name, int *instance, PipeChannel *channel, int nout,
                                   double *outputs) {
  int alive = 0;
  if (ReadOne(channel->from_child_read, &alive) != 0) {
    qorfprintf(stderr, "%s instance %d cannot read output from pipe\n", name, *instance);
    QorExit(1);
  }
  if (alive == 0) {
    qorfprintf(stderr, "Slave associated with %s instance %d has stopped running.\n", name,
               *instance);
    qorfprintf(stdout, "Slave associated with %s instance %d has stopped running.\n", name,
               *instance);
    QorExit(1);
  }
  ProcessPipeCollect2(name, instance, channel, nout, outputs);
}

extern "C" void ProcessPipe(const char *name, int *instance, PipeChannel *channel, int nin,
                            double *inputs, int nout, double *outputs, int *flag) {
  ProcessPipeStart(name, instance, channel, nin, inputs, flag);
  ProcessPipeCollect2(name, instance, channel, nout, outputs);
}

extern "C" void removeIndFile(int /*status*/, int /*pid*/) { std::remove(kDescriptorFile); }

extern "C" void killchild(int /*status*/, int pid) {
  if (qor_kill_child(pid) != 0) qorfprintf(stderr, "Could not kill the child %d\n", pid);
  // Reaped in any case, so that no finished child is left behind as a zombie.
  if (qor_wait_child(pid, nullptr) != 0) qorfprintf(stderr, "CloseHandle failed\n");
}
