/* The expression store: every parsed expression of the running model under an
 * integer id, kept in the current global system's "BINARYTREE" property slot.
 * Ids of freed expressions are reused; all expressions of a run are freed at
 * the end of that run. Each entry also has room for the derivative trees the
 * differentiator builds on demand. */
#ifndef QOR_EXPR_STORE_H
#define QOR_EXPR_STORE_H

#include "expressions/expr_tree.h"
#include "runtime/global_system.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One expression. An entry whose tree is NULL is empty and its id free. */
typedef struct MasterExp {
  int nvars;
  char **names;                  /* heap copies of the caller's names, in order */
  BinaryTree *tree;
  BinaryTree **firstDerivatives; /* nvars trees, NULL until asked for */
  BinaryTree **secondDerivatives; /* nvars(nvars+1)/2 trees, NULL until asked for */
} MasterExp;

typedef struct Forest {
  int count;           /* entries, used and emptied */
  MasterExp *entries;  /* grown by one entry at a time */
  int quietLevel;      /* 0 to 2: evaluation messages (2 silences them) */
} Forest;

/* The property-slot number of the store, looked up once; -1 until then. */
extern int FOREST_PROP_IDX;

/* The store of the current global system, created empty on first use; NULL
 * when no global system exists. */
Forest *GetForest(void);

/* Creation: the new id, or -1 after the parser's messages. names holds nvars
 * variable names; with checkNames set each must be a valid name (its blanks
 * are removed in place). quiet suppresses the caret reports. A NULL system
 * means the current one. */
int CheckExpressionAndTokensQuietly(GlobalSystem *system, const char *text, int nvars,
                                    char **names, int checkNames, int quiet);
int CheckExpressionAndTokens(const char *text, int nvars, char **names, int checkNames);
int CheckExpression(const char *text, int nvars, char **names);
int CheckExpressionQuietly(GlobalSystem *system, const char *text, int nvars, char **names,
                           int quiet);

/* Release. expfree_ empties entry *id: 1, or 0 with a message for an id out of
 * range; an already emptied entry gives 1 and nothing happens. */
int expfree_(int *id);
void DestroyMasterExp(MasterExp *entry);
/* At-end function: empties every entry of the store `forest` and drops them;
 * the quiet level stays. */
void DestroyAllBinaryTrees(int status, void *forest);
/* Frees the store record itself (with any entries left), when its global
 * system is deleted. */
void FreeExpressionStoreRecord(void *forest);

/* Quiet level of evaluation messages: set (1, or 0 with a message for a value
 * outside 0..2) and get. */
int expsetquieteval_(int *level);
int expgetquieteval_(void);

/* The entry of `id` when the id names a live expression of the current
 * store, else NULL. For the evaluator and the differentiator. */
MasterExp *GetMasterExp(int id);

#ifdef __cplusplus
}
#endif
#endif
