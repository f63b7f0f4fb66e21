/* End-of-run registry: libraries register their clean-ups and value
 * restorations when they create a store; the run's termination calls them,
 * most recent first. A second list holds the functions to call at unload. */
#ifndef QOR_AT_END_H
#define QOR_AT_END_H

#include "runtime/global_system.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*QorAtEndIntFn)(int status, int argument);
typedef void (*QorAtEndPtrFn)(int status, void *argument);
typedef void (*CallbackFunc)(void);

typedef struct FuncInfo {
  int kind; /* 0: fn takes an int argument, 1: a pointer argument */
  void (*fn)(void);
  int intArgument;
  void *ptrArgument;
} FuncInfo;

typedef struct IntInfo {
  int *variable;
  int value;
} IntInfo;

typedef struct DoubleInfo {
  double *variable;
  double value;
} DoubleInfo;

#define QOR_DECLARE_VECTOR(Name, Entry)      \
  typedef struct Name {                      \
    unsigned int count;                      \
    unsigned int capacity;                   \
    Entry *items;                            \
  } Name;                                    \
  Name *Name##_new(void);                    \
  void Name##_pop_last(Name *v);             \
  unsigned int Name##_size(const Name *v);   \
  Entry Name##_at(const Name *v, unsigned int i); \
  void Name##_delete(Name *v);

QOR_DECLARE_VECTOR(VectorOfFuncInfo, FuncInfo)
QOR_DECLARE_VECTOR(VectorOfIntInfo, IntInfo)
QOR_DECLARE_VECTOR(VectorOfDoubleInfo, DoubleInfo)
QOR_DECLARE_VECTOR(VectorOfCallbackFunc, CallbackFunc)
#undef QOR_DECLARE_VECTOR

void VectorOfFuncInfo_push_back(VectorOfFuncInfo *v, int kind, void (*fn)(void), int intArgument,
                                void *ptrArgument);
void VectorOfIntInfo_push_back(VectorOfIntInfo *v, int *variable, int value);
void VectorOfDoubleInfo_push_back(VectorOfDoubleInfo *v, double *variable, double value);
void VectorOfCallbackFunc_push_back(VectorOfCallbackFunc *v, CallbackFunc fn);

typedef struct AtEndRegistry {
  VectorOfFuncInfo *functions;
  VectorOfIntInfo *ints;
  VectorOfDoubleInfo *doubles;
  VectorOfCallbackFunc *unloadFunctions;
} AtEndRegistry;

int QorInstallAtEndIntOrPtr(GlobalSystem *system, int kind, void (*fn)(void), int intArgument,
                            void *ptrArgument);
int QorInstallAtEnd(QorAtEndIntFn fn, int argument);
int QorInstallAtEndEx(GlobalSystem *system, QorAtEndIntFn fn, int argument);
int QorInstallAtEndPtr(QorAtEndPtrFn fn, void *argument);
int QorInstallAtEndPtrEx(GlobalSystem *system, QorAtEndPtrFn fn, void *argument);
int QorResetIntAtEnd(int *variable, int value);
int QorResetDblAtEnd(double *variable, double value);
int QorInstallOnModelUnload(CallbackFunc fn);

int QorCallAtEnd(int status);
void QorSignalModelUnload(void);

/* The registry of a system, or NULL when nothing was registered yet. */
AtEndRegistry *QorGetAtEndRegistry(GlobalSystem *system);

#ifdef __cplusplus
}
#endif
#endif
