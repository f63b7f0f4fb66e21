/* String objects: one text, either an expression over named variables or the
 * name of a table file, turned into one integer id behind which an
 * expression, a table interpolation (n-D, T1D or T3D) or a response surface
 * stands, and evaluated with first and second derivatives through one set of
 * calls.
 *
 * Ids index a process-wide array that grows by one entry per object and is
 * emptied at the end of the run (the next run starts again from 0); the
 * objects behind it belong to their own stores. C linkage, not exported from
 * the model library. */
#ifndef QOR_TABLES_STRING_OBJECTS_H
#define QOR_TABLES_STRING_OBJECTS_H

#ifdef __cplusplus
extern "C" {
#endif

/* Kinds of the object behind a string object. */
enum { XPRESS_EXPRESSION = 0, XPRESS_TABLE = 1, XPRESS_RESPONSE_SURFACE = 2 };

/* The most inputs an expression may take, and the most inputs or outputs
 * the pointer-list evaluators (strevalv_, strevalvd_) handle. */
#define XPRESS_MAX_VALUES 512

typedef struct Xpress {
  int id;      /* the id in the store of the object behind */
  int kind;    /* XPRESS_EXPRESSION, XPRESS_TABLE or XPRESS_RESPONSE_SURFACE */
  int inputs;  /* values an evaluation takes */
  int outputs; /* values an evaluation gives */
  int format;  /* TableFormat of the table; -1 for an expression, 12 for a
                  response surface */
  int disc;    /* discontinuity flag given at creation */
} Xpress;

/* Creates a string object from `text`: an expression over the nvars names,
 * else a table file (see the definition for the meaning of the table
 * arguments, given per axis: bounds and ends two ints, slopes two doubles).
 * *dim: the table dimension asked for, or -1 to take it from the file
 * (written back). units: expected units of the table, or NULL. Returns the
 * id, or -1 after messages. */
int strinitu_(const char *text, int *dim, char **names, int *nvars, int *interp, int *bounds,
              int *ends, double *slopes, int *disc, char **units);
int strinit_(const char *text, int *dim, char **names, int *nvars, int *interp, int *bounds,
             int *ends, double *slopes, int *disc);

/* Appends one object; registers ExpressFree for the end of the run at the
 * first creation of a run. Returns the new string-object id. */
int ExpressInit(int id, int kind, int inputs, int outputs, int format, int disc);
/* Empties the array (the objects behind it are freed by their own stores). */
void ExpressFree(void);

/* Evaluations: 1 (or the result of the evaluator behind), or 0 after a
 * message for an invalid id or direction. Directions count inputs from 1.
 * The "v" forms take a pointer per input, then a pointer per output. */
int streval_(int *id, double *inputs, double *out);
int strevalv_(int *id, ...);
int strevald_(int *id, int *direction, double *inputs, double *out);
int strevalvd_(int *id, int *direction, ...);
int strevald2_(int *id, int *directions, double *inputs, double *out);

/* Older two-input form: an expression, a 1-D linear spline (one input), a
 * 2-D bilinear spline or a linear T1D multi-spline (two inputs); m1, m2 the
 * end modes in x, m3, m4 those in y. The string-object id, or -1. */
int InterpretExpression(const char *text, int nin, char **names, int m1, int m2, int m3, int m4);
/* The value at (x, y) of an object made by InterpretExpression; an invalid
 * index or an object of another kind ends the run. */
double ComputeExpression(int index, double x, double y);

#ifdef __cplusplus
}

namespace qor::tables {
/* The object of a string-object id, or nullptr for an invalid id. */
const Xpress *FindXpress(int id);
/* The number of string objects of the run. */
int XpressCount();
}  // namespace qor::tables
#endif
#endif
