/* Run-configuration queries that the discontinuity protocol calls and that the
 * run configuration provides. Declared here only until the run configuration's
 * own headers declare them. */
#ifndef QOR_RUN_CONFIG_PENDING_H
#define QOR_RUN_CONFIG_PENDING_H

#ifdef __cplusplus
extern "C" {
#endif

double getfinaltime_(void);
int isstabrun_(void);

#ifdef __cplusplus
}
#endif
#endif
