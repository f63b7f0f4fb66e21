/* The expression parser: the checks a text passes before parsing, the token
 * reader, and the tree builder that turns a text over named variables into an
 * expression tree. Texts are single-byte: letters are A-Z and a-z, numbers use
 * '.' as the decimal point, whatever locale the host has set. */
#ifndef QOR_EXPR_PARSER_H
#define QOR_EXPR_PARSER_H

#include "expressions/expr_tree.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Bracket and argument nesting deeper than this is refused: the builder
 * recurses once per level. */
#define QOR_EXPR_MAX_NESTING 1000

/* Checks before parsing. Each prints its report (caret reports only when quiet
 * is 0) and returns 1 when the text or name passes, else 0. TokenOK removes
 * the blanks of the name in place. */
int TokenOK(int quiet, char *name);
int AllCharsLegal(int quiet, const char *text);
int BracketsOK(int quiet, const char *text);
/* Unless quiet: the message, the text and a caret under `position`. */
void PrintErrorIndicator(int quiet, const char *message, const char *text, int position);

/* Reads the token starting at text[*position] and moves *position past it.
 * Returns the node kind (0 for no valid token, after its caret report); for a
 * function, a variable or a global parameter *index is its position, for a
 * constant *value is its value. */
int GetNextField(int quiet, const char *text, int *position, int nvars, char **names,
                 int *index, double *value);
/* 1 when one of the n names starts the text (compared without regard to case)
 * and is not followed by a letter, digit or '_'; the first in list order wins.
 * *last = its length - 1, *index = its position. NULL and empty names never
 * match. */
int IsTokenInString(const char *text, char **names, int n, int *last, int *index);
/* 1 when the text starts with a number; *last = the index of its last
 * character, *value = its value. */
int IsConstant(const char *text, int *last, double *value);

/* The tree of a text whose blanks are removed and whose characters and
 * brackets have been checked, or NULL (after its messages; a text that holds
 * nothing but unary plus signs gives NULL without a message). */
BinaryTree *BuildTree(int quiet, const char *text, int nvars, char **names);
/* Tree-building steps on the tree rooted at *root. Each links a node that the
 * caller made and returns 1, or returns 0 and leaves the node to the caller. */
int AddArithOp(BinaryTree **root, BinaryTree *op);
int AddFunction(BinaryTree **root, BinaryTree *function);
int AddVariableOrConstant(BinaryTree **root, BinaryTree *leaf);
/* Position of the ')' that closes the '(' at text[open], or -1. */
int PosCorresCloseBrack(const char *text, int open);
/* Parses the arguments of a function of 2 or any number of arguments from the
 * text inside its brackets and attaches them to the function node; 1 or 0. */
int DealWithFunArgs(int quiet, BinaryTree *function, const char *inside, int nvars,
                    char **names);
/* Position of the ',' outside inner brackets that ends the argument starting
 * at text[start], or the text's length; -1 when the brackets do not balance. */
int EndOfArg(const char *text, int start);

/* Obsolete switch kept for old callers: prints that it is obsolete. */
void BeQuiet(void);

#ifdef __cplusplus
}
#endif
#endif
