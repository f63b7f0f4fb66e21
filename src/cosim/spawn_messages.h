// The report of a child that could not be started, shared by the co-simulation
// starts and the start of a program run to completion.
#ifndef QOR_COSIM_SPAWN_MESSAGES_H
#define QOR_COSIM_SPAWN_MESSAGES_H

// Prints "<name> instance <n>", the line that explains the error code (none
// for codes without one) and "Can't start <shownPath>", then ends the run.
[[noreturn]] void ReportFailedStart(const char *name, int instance, int errorCode,
                                    const char *shownPath);

#endif
