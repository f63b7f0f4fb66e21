/* Pipe co-simulation: a submodel of the running model (the master) starts
 * another model as a child process (the slave) and runs it in lockstep over two
 * anonymous pipes. Reals travel as native 8-byte doubles and integers as native
 * 4-byte ints, without framing; both sides know every block's length from the
 * counts agreed at connection.
 *
 * Connection: the child sends its numbers of real parameters, integer
 * parameters, inputs and outputs; the master compares them with its own, sends
 * the parameters and reads a confirmation. Each exchange: the master sends the
 * inputs and its discontinuity flag; the child answers with (an alive word,)
 * the outputs and an event flag that the master hands to disloc_. */
#ifndef QOR_COSIM_H
#define QOR_COSIM_H

#ifdef __cplusplus
extern "C" {
#endif

/* The master's four descriptors of one link. The child's two ends
 * (to_child_read, from_child_write) keep the numbers the child inherited them
 * under; the master closes its copies once the child has started. */
typedef struct PipeChannel {
  int to_child_read;
  int to_child_write;
  int from_child_read;
  int from_child_write;
} PipeChannel;

/* Blocking transfers of n values; a transfer that cannot complete prints its
 * message and ends the run. A count of 0 moves nothing and succeeds. */
void getdouble(int *fd, int *n, double *buf);
void sendouble(int *fd, int *n, double *buf);
void getinteger(int *fd, int *n, int *buf);
void sendinteger(int *fd, int *n, int *buf);
/* Reads the child's descriptor pair (read, write) from "QORfileind". */
void getfino(int *fds);

/* Master: starts the program at path, with the descriptors passed through
 * "QORfileind", and connects to it. */
void OpenPipe(const char *name, int *instance, const char *path, PipeChannel *channel, int nreal,
              double *realParams, int nint, int *intParams, int nin, int nout);
/* Master: starts <masterName>.slaves_dir/<base>_.exe, base being the
 * submodel path after its last '/', with the master name and the child's two
 * descriptors (and "-batch" and the extension in a batch run) as arguments,
 * and connects to it. The two entries are the same start. */
void OpenPipeDP(const char *name, int *instance, const char *submodelPath, PipeChannel *channel,
                int nreal, double *realParams, int nint, int *intParams, int nin, int nout,
                const char *masterName);
void OpenPipeDPTHH(const char *name, int *instance, const char *submodelPath,
                   PipeChannel *channel, int nreal, double *realParams, int nint, int *intParams,
                   int nin, int nout, const char *masterName);
void OpenPipeDP_common(const char *name, int *instance, const char *submodelPath,
                       PipeChannel *channel, int nreal, double *realParams, int nint,
                       int *intParams, int nin, int nout, const char *masterName);
/* Master exchange: inputs and flag out; (alive word,) outputs and event flag in. */
void ProcessPipeStart(const char *name, int *instance, PipeChannel *channel, int nin,
                      double *inputs, int *flag);
void ProcessPipeCollect(const char *name, int *instance, PipeChannel *channel, int nout,
                        double *outputs);
void ProcessPipeCollect2(const char *name, int *instance, PipeChannel *channel, int nout,
                         double *outputs);
void ProcessPipe(const char *name, int *instance, PipeChannel *channel, int nin, double *inputs,
                 int nout, double *outputs, int *flag);
/* End-of-run actions of a started child, registered with its pid. */
void killchild(int status, int pid);
void removeIndFile(int status, int pid);

/* Runs a program to completion: argv (null-terminated) as its argument
 * vector, or its path alone when argv is null; search 1 looks it up on the
 * executable path. */
void startexec(const char *name, int *instance, const char *path, char **argv);
void startexecp(const char *name, int *instance, const char *path, char **argv);
void qor_start_exec(const char *name, int *instance, const char *path, char **argv, int search);

/* Slave: connection (descriptors from "QORfileind", or already in fds), the
 * confirmation, and the two halves of an exchange. */
void connec_(int *fds, int *nreal, double *realParams, int *nint, int *intParams, int *nin,
             int *nout);
void connecDP_(int *fds, int *nreal, double *realParams, int *nint, int *intParams, int *nin,
               int *nout);
void confir_(int *wfd);
void getinp_(int *rfd, int *nin, double *inputs, int *flag);
/* Notes a discontinuity condition tested during the slave's evaluation. */
void chedis_(int *condition);
void senout_(int *wfd, int *nout, double *outputs);
/* 1 once this process has connected to a master as its slave, else 0. */
int IsSlaveSystem(void);

#ifdef __cplusplus
}
#endif
#endif
