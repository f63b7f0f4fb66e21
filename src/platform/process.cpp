/*
 * Wraps POSIX pipes, posix_spawn, waitpid and kill for starting and talking to child processes.
 * Pipes start close-on-exec, and only the requested ends are then made inheritable. qor_spawn
 * redirects a child's output through dup2 file actions held by a scoped FileActions. The block
 * transfers loop until the whole count has moved, retrying EINTR. qor_write_block runs under a
 * scoped SigpipeBlock, so a reader that has gone yields EPIPE instead of the signal.
 */
#include "process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

// The process environment, passed whole to every child.
extern char **environ;

extern "C" int qor_set_inheritable(int fd, int inheritable) {
  const int flags = fcntl(fd, F_GETFD);
  if (flags < 0) return -1;
  // Returns 0 without a second fcntl when the flag already has the wanted value.
  const int wanted = inheritable ? (flags & ~FD_CLOEXEC) : (flags | FD_CLOEXEC);
  if (wanted == flags) return 0;
  return fcntl(fd, F_SETFD, wanted) == 0 ? 0 : -1;
}

extern "C" void qor_close(int fd) {
  if (fd < 0) return;
  const int saved = errno;
  close(fd);
  errno = saved;
}

extern "C" int qor_pipe(int fds[2], int readInheritable, int writeInheritable) {
  // Created close-on-exec, so that a child started by another thread in the
  // meantime cannot inherit them; the wanted ends are opened up afterwards.
  int created[2];
  if (pipe2(created, O_CLOEXEC) != 0) return -1;
  // On failure both ends are closed; qor_close keeps errno, so the failed fcntl's errno reaches
  // the caller.
  if ((readInheritable && qor_set_inheritable(created[0], 1) != 0) ||
      (writeInheritable && qor_set_inheritable(created[1], 1) != 0)) {
    qor_close(created[0]);
    qor_close(created[1]);
    return -1;
  }
  fds[0] = created[0];
  fds[1] = created[1];
  return 0;
}

namespace {

// posix_spawn file actions released on every path.
class FileActions {
 public:
  // ok_ records whether init succeeded, so the destructor destroys only initialized actions.
  FileActions() { ok_ = posix_spawn_file_actions_init(&actions_) == 0; }
  ~FileActions() {
    if (ok_) posix_spawn_file_actions_destroy(&actions_);
  }
  FileActions(const FileActions &) = delete;
  FileActions &operator=(const FileActions &) = delete;
  bool ok() const { return ok_; }
  posix_spawn_file_actions_t *get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
  bool ok_ = false;
};

}  // namespace

extern "C" int qor_spawn(const char *path, char *const argv[], int search, int stdoutFd,
                         int stderrFd, pid_t *pid) {
  // Errors are returned as numbers, as posix_spawn returns them, not through errno.
  if (path == nullptr || argv == nullptr || argv[0] == nullptr) return EINVAL;
  FileActions actions;
  if (!actions.ok()) return ENOMEM;
  // dup2 onto 1 and 2 clears close-on-exec on the copies, so the child keeps
  // them while the originals close at its start.
  if (stdoutFd >= 0) {
    const int rc = posix_spawn_file_actions_adddup2(actions.get(), stdoutFd, STDOUT_FILENO);
    if (rc != 0) return rc;
  }
  if (stderrFd >= 0) {
    const int rc = posix_spawn_file_actions_adddup2(actions.get(), stderrFd, STDERR_FILENO);
    if (rc != 0) return rc;
  }
  pid_t child = -1;
  // search picks posix_spawnp, which looks path up in PATH; the child gets the current environ and
  // no spawn attributes.
  const int rc = search ? posix_spawnp(&child, path, actions.get(), nullptr, argv, environ)
                        : posix_spawn(&child, path, actions.get(), nullptr, argv, environ);
  if (rc != 0) return rc;
  if (pid != nullptr) *pid = child;
  return 0;
}

extern "C" int qor_wait_child(pid_t pid, int *exitStatus) {
  int status = 0;
  pid_t rc;
  do {
    // status is stored raw, for the W* macros to decode.
    rc = waitpid(pid, &status, 0);
  } while (rc < 0 && errno == EINTR);
  if (rc < 0) return -1;
  if (exitStatus != nullptr) *exitStatus = status;
  return 0;
}

extern "C" int qor_kill_child(pid_t pid) {
  if (pid <= 0) {
    errno = ESRCH;  // never signal a process group
    return -1;
  }
  return kill(pid, SIGKILL);
}

extern "C" int qor_read_block(int fd, void *buffer, size_t bytes) {
  auto *at = static_cast<char *>(buffer);
  size_t done = 0;
  while (done < bytes) {
    // Example: a pipe delivering 100 of 256 bytes, then 156, takes two reads. Bytes already read
    // stay in buffer when -1 is returned.
    const ssize_t n = read(fd, at + done, bytes - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n == 0) {
      errno = 0;  // end of file: the writer has gone
      return -1;
    } else if (errno != EINTR) {
      return -1;
    }
  }
  return 0;
}

namespace {

// Blocks SIGPIPE in this thread for its lifetime; on the way out, consumes a
// SIGPIPE the guarded writes raised (one that was pending before is left).
class SigpipeBlock {
 public:
  // The pending set is read before blocking, so a SIGPIPE already pending is not later consumed as
  // one of the writes'.
  SigpipeBlock() {
    sigemptyset(&pipeOnly_);
    sigaddset(&pipeOnly_, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    wasPending_ = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    // A failed block leaves blocked_ false, and the destructor then does nothing.
    blocked_ = pthread_sigmask(SIG_BLOCK, &pipeOnly_, &previous_) == 0;
  }
  ~SigpipeBlock() {
    if (!blocked_) return;
    const int saved = errno;
    if (raised_ && !wasPending_) {
      const timespec noWait{0, 0};
      // A zero timeout takes the pending SIGPIPE without waiting; only interruptions are retried.
      while (sigtimedwait(&pipeOnly_, nullptr, &noWait) < 0 && errno == EINTR) {
      }
    }
    // The mask is restored after the consume, so the raised SIGPIPE cannot be delivered in
    // between.
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    errno = saved;
  }
  SigpipeBlock(const SigpipeBlock &) = delete;
  SigpipeBlock &operator=(const SigpipeBlock &) = delete;
  void noteBrokenPipe() { raised_ = true; }

 private:
  sigset_t pipeOnly_{};
  sigset_t previous_{};
  bool wasPending_ = false;
  bool blocked_ = false;
  bool raised_ = false;
};

}  // namespace

extern "C" int qor_write_block(int fd, const void *buffer, size_t bytes) {
  // Zero bytes return before the signal mask is touched.
  if (bytes == 0) return 0;
  SigpipeBlock guard;
  const auto *at = static_cast<const char *>(buffer);
  size_t done = 0;
  while (done < bytes) {
    const ssize_t n = write(fd, at + done, bytes - done);
    if (n >= 0) {
      done += static_cast<size_t>(n);
    } else if (errno == EPIPE) {
      guard.noteBrokenPipe();
      return -1;
    } else if (errno != EINTR) {
      return -1;
    }
  }
  return 0;
}
