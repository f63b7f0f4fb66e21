/* The host API of a model library: every exported function with its argument
 * and return types, and the host objects the library calls back. */
#ifndef QUENTORIX_H
#define QUENTORIX_H

#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Receives every results record: the time, then all variables. */
typedef struct ResultsDispatcher {
  void (*write)(struct ResultsDispatcher *self, const double *values, int count);
} ResultsDispatcher;

/* Receives every message (channel 1 standard output, 2 error stream) and can
 * start a host thread that reads a pipe. */
typedef struct ChannelsRedirector {
  void (*write)(struct ChannelsRedirector *self, int channel, const char *text);
  void *unused;
  void *(*startPipeReader)(struct ChannelsRedirector *self, intptr_t readHandle, int channel);
} ChannelsRedirector;

typedef int (*QorHostPrintFunction)(FILE *stream, const char *format, va_list arguments);

/* Parameters by number. */
int QORGetParam_type(int i, int *type);
int QORGetParam_int(int i, int *value);
int QORGetParam_double(int i, double *value);
int QORGetParam_string(int i, char **value);
int QORSetParam_int(int i, int value);
int QORSetParam_double(int i, double value);
int QORSetParam_string(int i, const char *value);
int QORFindParamFromVariable(int variable, int *entry, int *category);
int QORGetErrorMsg(int code, char *buffer, int size);
int QORLoadParameters(void);

/* Global parameters by name. */
int QORChangeOrAddRealGlobalParamValue(const char *name, double value);
int QORChangeOrAddIntGlobalParamValue(const char *name, int value);
int QORChangeOrAddTextGlobalParamValue(const char *name, const char *text);

/* Sizes and variables. */
int QORInitSizes(int *inputs, int *outputs, int *explicitStates, int *implicitVariables);
int QORGetSizes(int *inputs, int *outputs, int *explicitStates, int *implicitVariables);
int QORGetDisplayVariableValues(int count, const int *indices, double *values);
int QORModelGetInputVariables(int *count, char ***labels);
int QORModelGetOutputVariables(int *count, char ***labels);
int QORModelFreeVariableLablesAndUnits(int *count, char ***labels, char ***units);

/* Run control. */
int QORInitializeConditions(double t0, int outputCount, double *outputs);
int QORInputs(int count, double *inputs);
int QOROutputs(double t, int count, double *outputs);
int QORDerivatives(void);
int QORdoAStep(double t, int inCount, int outCount, double *inputs, double *outputs);
int QORdoAStep2(double t, int inCount, int outCount, double *inputs, double *outputs);
int QORTerminate(void);
int QORSetFinalTime(double t);
int QORRequestSimulationInterupt(void);
int QORSignalModelUnload(void);

/* Options. Each returns 1 when applied; QORSetStabilizingOptions,
 * QORSetMinDisHanOption and QORWorkingDir return 0 (with a message) when no
 * model instance exists yet, QORWorkingDir also for an empty directory. */
int QORDisableOptimizedSolver(int flag);
int QORSetStabilizingOptions(int options);
int QORSetMinDisHanOption(int option);
int QORSetUpFixedStepSolver(double, int, int, int, int, double, double);
int QORSetUpFixedStepSolver2(double, int, int, int, int, int, double, double);
int QORGetTemplateVersion(void);
int QORInstallfprintf(QorHostPrintFunction fn);
int QORWorkingDir(const char *directory);

/* Standalone-simulator API. A print interval of zero or below asks for no
 * results file: pass a negative interval (its absolute value stays the
 * communication interval); an interval of exactly 0 ends the run at the
 * first step. */
int STDSIMInitModel(double t0, double printInterval, double maxStep, double tolerance,
                    int errorType, int outputMode, int discontinuityPrintout, int statistics,
                    int runType, int cautious, int inputCount, int outputCount, double *inputs,
                    double *outputs);
int STDSIMdoAStep2(double t, int inputCount, int outputCount, double *inputs, double *outputs);
int STDSIMTerminate(void);
int _setProviderHookC(ResultsDispatcher *dispatcher);
void *_setChannelsRedirector(ChannelsRedirector *object);
/* Names the run files after the circuit path (a final ".exe" dropped) and an
 * optional batch extension (NULL or "" for none); 0, or the exit status. */
int _constructFileNames(const char *name, const char *extension);
/* 1 when the results file was renamed, else 0. */
int _changeResultFileName(const char *name);

#ifdef __cplusplus
}
#endif
#endif
