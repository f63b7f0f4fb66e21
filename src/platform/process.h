/* POSIX pipes and child processes for the co-simulation links: pipes whose
 * ends a child inherits or not, starting a program from an argument vector,
 * waiting for and stopping a child, and whole-block transfers. Every function
 * leaves errno as the failing system call set it, for the caller's message. */
#ifndef QOR_PLATFORM_PROCESS_H
#define QOR_PLATFORM_PROCESS_H

#include <stddef.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Creates a pipe, fds[0] the read end and fds[1] the write end. An end marked
 * inheritable keeps its number in a started child; the other is closed at the
 * child's start. Returns 0, or -1 with errno and nothing left open. */
int qor_pipe(int fds[2], int readInheritable, int writeInheritable);
/* Marks a descriptor inheritable (1) or closed at a child's start (0); 0 or -1. */
int qor_set_inheritable(int fd, int inheritable);
/* Closes a descriptor, keeping errno; negative descriptors are ignored. */
void qor_close(int fd);

/* Starts path with the argument vector argv (null-terminated; argv[0] is
 * normally the path) without waiting, searching the executable path when
 * search is 1. A descriptor stdoutFd or stderrFd of 0 or more becomes the
 * child's standard output or error stream; -1 leaves the stream shared. The
 * child inherits the environment and the inheritable descriptors. Returns 0
 * and the child's pid, or the error code of the failed start (as errno). */
int qor_spawn(const char *path, char *const argv[], int search, int stdoutFd, int stderrFd,
              pid_t *pid);
/* Waits for the child to end, retrying when interrupted; *exitStatus (when
 * given) receives the raw wait status. 0, or -1 with errno. */
int qor_wait_child(pid_t pid, int *exitStatus);
/* Sends the child SIGKILL; 0, or -1 with errno. */
int qor_kill_child(pid_t pid);

/* Reads exactly bytes bytes, in as many calls as the pipe needs and retrying
 * interrupted calls. 0 when complete (also for 0 bytes); -1 on end of file
 * (errno 0) or an error (errno set) before the block was complete. */
int qor_read_block(int fd, void *buffer, size_t bytes);
/* Writes exactly bytes bytes likewise. A reader that has gone gives -1 with
 * EPIPE: the write runs with SIGPIPE blocked in the calling thread and a
 * SIGPIPE it raised is consumed, so the process is never ended by it and its
 * SIGPIPE disposition is left alone. */
int qor_write_block(int fd, const void *buffer, size_t bytes);

#ifdef __cplusplus
}
#endif
#endif
