/* The discontinuity protocol of the running model.
 *
 * Every residual evaluation runs with a discontinuity flag chosen by the
 * integrator. Submodels, property libraries, table interpolators and the
 * expression evaluator read it to decide whether they may switch a discrete
 * branch, and report back through the service calls below that a condition was
 * crossed, that a time event is due or that a sample time is wanted. One
 * DiscontinuityHandling record per global system carries all of it, together
 * with the ring of the latest discontinuity messages and the panic step-down
 * requests. Every call reaches the record through the current global system,
 * so submodels pass no handle. */
#ifndef QOR_DISCONTINUITY_H
#define QOR_DISCONTINUITY_H

#include <stdio.h>

#include "runtime/global_system.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The integer code shared by the integrator and everything it evaluates. */
typedef int DiscontinuityFlag;
enum {
  QOR_DISCON_FREE = 0,        /* branches may be re-chosen; states may be reset */
  QOR_DISCON_LOCKED = 1,      /* every branch is held */
  QOR_DISCON_CHECKING = 2,    /* first evaluation after an accepted step: held, and reported */
  QOR_DISCON_LOCATE = 3,      /* a condition was crossed inside the step */
  QOR_DISCON_RESTART = 4,     /* a discontinuity takes effect now: restart without locating */
  QOR_DISCON_PERTURB = 5,     /* perturbation evaluation of a linearisation */
  QOR_DISCON_TIME_EVENT = 6,  /* a time event was declared inside the step */
  QOR_DISCON_LOGGED = 7,      /* logged without effect on the evaluation's flag */
  QOR_DISCON_SMOOTH_EVENT = 8 /* a smooth time event was declared inside the step */
};

#define QOR_DISCON_MESSAGES 20
#define QOR_DISCON_MESSAGE_SIZE 143 /* 142 characters and the terminator */

struct DiscontinuityHandling {
  int sampleMode;              /* 1 while the model is evaluated at a sample time */
  double nextSampleTime;       /* earliest sample requested in this checking evaluation */
  int oldFlag;                 /* flag the running submodel was called with */
  int newFlag;                 /* flag the service calls raise during that call */
  int timeEventDeclared;       /* at most one of these two marks is 1 */
  int smoothEventDeclared;
  int sharpTimeEvents;         /* 1: a smooth time event counts as an ordinary one */
  int inputsChanged;           /* 1 after SignalInputChange */
  int smoothEventsEnabled;     /* 1 initially and after every accepted step */
  double timeEventTime;
  double smoothEventTime;
  double futureEventTime;      /* earliest event declared beyond the evaluation time */
  double timeAtLastStep;
  double timeAtThisStep;
  double checkingTime;         /* time of the last checking evaluation: stamps messages */
  char messages[QOR_DISCON_MESSAGES][QOR_DISCON_MESSAGE_SIZE];
  int messageCount;
  double messageStamps[QOR_DISCON_MESSAGES]; /* by position, oldest first */
  int slotOrder[QOR_DISCON_MESSAGES];        /* slot of the message at each position */
  int messagesDisabled;
  int panicRequest;
  int panicCount;
  double lastPanicTime;
  int firstPanic;
};

/* Record life cycle. InitDiscontinuityHandling clears the system's record (or
 * creates it) and registers its clearing at the end of the coming run; the
 * start-up of every run calls it. */
DiscontinuityHandling *CreateDiscontinuityHandling(GlobalSystem *system);
DiscontinuityHandling *InitDiscontinuityHandling(GlobalSystem *system);
void ClearDiscontinuityHandling(int status, void *record);
void FreeDiscontinuityHandling(DiscontinuityHandling *record);

/* Flags. */
void GetFlagAddresses(int **oldFlag, int **newFlag);
int getofg_(void);
int getnfg_(void);
void disini_(const int *flag);
void discon_(int *flag, const int *cond, const int *restart);
void dishan_(const int *cond, const int *restart);
/* 1 when this call raised the new flag to 3, else 0. */
int disloc_(const int *cond);
int disimp_(const int *proposed, int *held);

/* Times of the evaluation and of the last accepted step. */
void SetTimeAtThisStep(double t);
void SetTimeAtLastStep(double t);
double qortim_(void);
double GetTimeAtLastStep(void);
double GetFutureTimeDiscon(void);

/* Time events. */
void distim_(const double *t);
void sdistim_(const double *t);
double GetTimeDiscon(void);
double GetTimeSmoothDiscon(void);
int has_smooth_discon_been_declared(double t0, double t1);
double EstimateNumberOfSteps(double t, double h);
void SetDistimFlag(const int *v);
int IsRealDistim(void);
void DisableSmoothFlag(void);

/* Samples. */
int qorsample_(const double *t);
int is_sample_in_step(double t0, double t1);
double get_sample_time(void);
void set_is_sample_time(void);
void clear_is_sample_time(void);
int is_sample_time(void);

/* Model inputs. */
void SignalInputChange(void);
void ResetInputSignal(void);
int HasModelInputsChanged(void);
void CheckIfColdStartNeed(const double *oldInputs, const double *newInputs, int n, int stepCount,
                          int *coldStart);

/* The merge the circuit's residual runs after every submodel call. */
void resdis(int *ires, int *flag, const int *entry, const char *name, int instance,
            int *panicLogged);

/* Discontinuity messages. */
void FlushMessage(const char *text);
void SetSimTime(double t);
double GetSimTime(void);
void CorrectMessageCount(void);
void DisableMessages(void);
void EnableMessages(void);
void PrintMessages(int modelError);
void PrintLastMessage(FILE *stream);

/* Panic step reduction. */
void stepdn_(void);
int getredstep(void);
int GetPanicStepDowns(void);

#ifdef __cplusplus
}
#endif
#endif
