// The older two-input form of string objects: an expression of one or two
// variables, a 1-D linear spline, a 2-D bilinear spline or a T1D multi-spline
// of linear curves, evaluated at (x, y) by ComputeExpression.
#include <cstdio>
#include <cstdlib>

#include "expressions/expressions.h"
#include "runtime/qorutils.h"
#include "tables/spline_services.h"
#include "tables/string_objects.h"
#include "tables/table_files.h"

namespace {

// Arrays a table reader handed out (allocated with malloc), freed however the
// creation ends.
struct ReadArrays {
  // Each pointer is filled by a table reader through its address and freed by the destructor.
  // std::free accepts the nullptr left by a reader that allocated nothing.
  int *counts = nullptr;
  double *x = nullptr;
  double *y = nullptr;
  double *z = nullptr;
  ReadArrays() = default;
  ReadArrays(const ReadArrays &) = delete;
  ReadArrays &operator=(const ReadArrays &) = delete;
  ~ReadArrays() {
    std::free(counts);
    std::free(x);
    std::free(y);
    std::free(z);
  }
};

// Parses the text again, this time for its error messages only.
void ShowExpressionErrors(const char *text, int nin, char **names) {
  // The id is freed when parsing unexpectedly succeeds, so only the messages remain.
  int again = CheckExpression(text, nin, names);
  if (again >= 0) expfree_(&again);
}

// Reads x,y pairs and builds a linear spline with end modes m1 and m2. A file that cannot be read
// also gets the expression parser's messages, since the text may have been meant as an expression.
int OneInputTable(const char *text, char **names, int m1, int m2) {
  ReadArrays read;
  int count = 0;
  rtable1d_(text, &count, &read.x, &read.y);
  if (count <= 0) {
    qorfprintf(stderr, "\nError in InterpretExpression: unable to read '%s' as 1D data file.\n",
               text);
    ShowExpressionErrors(text, 1, names);
    qorfprintf(stderr,
               "\nError in InterpretExpression: unable to interpret the string %s as an "
               "expression and it does not exist or has no read permission as a file.\n",
               text);
    return -1;
  }
  qorprintf("InterpretExpression> read %d value-pairs from 1D file %s\n", count, text);
  const int id = lsplinit_(&count, read.x, read.y, &m1, &m2);
  if (id < 0) {
    qorfprintf(stderr, "\nError in InterpretExpression: unable to create 1D spline.\n");
    return -1;
  }
  // TABLE_FORMAT_1D is the tag that makes ComputeExpression call getlspl_ with x alone.
  return ExpressInit(id, XPRESS_TABLE, 1, 1, TABLE_FORMAT_1D, 1);
}

// -1 when the file held no grid; -2 when a spline could not be built.
int Grid(const char *text, int m1, int m2, int m3, int m4) {
  ReadArrays read;
  int nx = 0;
  int ny = 0;
  rtable2d_(text, &nx, &ny, &read.x, &read.y, &read.z);
  if (nx <= 0 || ny <= 0) return -1;
  qorprintf("InterpretExpression> read %d x %d values from 2D file %s\n", nx, ny, text);
  const int id = lsplini2_(&nx, &ny, read.x, read.y, read.z, &m1, &m2, &m3, &m4);
  if (id < 0) {
    qorfprintf(stderr, "\nError in InterpretExpression: unable to create 2D spline.\n");
    return -2;
  }
  // Tagged TABLE_FORMAT_1D + 1 so that ComputeExpression chooses getlspl2_ for it.
  return ExpressInit(id, XPRESS_TABLE, 2, 1, TABLE_FORMAT_1D + 1, 1);
}

// -1 when the file held no slice; -2 when the spline could not be built.
int Slices(const char *text, int m1, int m2, int m3, int m4) {
  ReadArrays read;
  int slices = rtablemd_(text, &read.counts, &read.x, &read.y, &read.z, nullptr);
  if (slices < 1) return -1;
  qorprintf("InterpretExpression> read %d tables from multi 1D file %s\n", slices, text);
  const int noIndicator = 0;
  const double noSlope = 0.0;
  const int linear = 0;
  // m3 and m4 go where CreateT1d passes bounds[2] and bounds[3], m1 and m2 are the curve end
  // modes, and type 0 selects linear curves.
  const int id = msplinit_(&slices, read.counts, read.x, read.y, read.z, &m3, &m4, &noIndicator,
                           &noSlope, &noIndicator, &noSlope, &m1, &m2, &linear);
  if (id < 0) {
    qorfprintf(stderr, "\nError in InterpretExpression: unable to create multi 1D spline.\n");
    return -2;
  }
  return ExpressInit(id, XPRESS_TABLE, 2, 1, TABLE_FORMAT_T1D, 1);
}

// A file of unknown format is tried as a 2-D grid, and any format other than 2-D or T1D leaves
// result at -1. A result of -2 means the spline message is already printed, so only the -1 case
// adds the read and expression errors.
int TwoInputTable(const char *text, char **names, int m1, int m2, int m3, int m4) {
  const int format = GetTableFormat(text);
  int result = -1;
  if (format == TABLE_FORMAT_1D + 1 || format == TABLE_FORMAT_UNKNOWN) {
    result = Grid(text, m1, m2, m3, m4);
  } else if (format == TABLE_FORMAT_T1D) {
    result = Slices(text, m1, m2, m3, m4);
  }
  if (result >= 0) return result;
  if (result == -1) {
    qorfprintf(stderr, "\nError in InterpretExpression: unable to read '%s' as 2D data file.\n",
               text);
    ShowExpressionErrors(text, 2, names);
    qorfprintf(stderr,
               "\nError in InterpretExpression: unable to interpret the string %s as an "
               "expression or a filename.\n",
               text);
  }
  return -1;
}

}  // namespace

extern "C" int InterpretExpression(const char *text, int nin, char **names, int m1, int m2, int m3,
                                   int m4) {
  // The dimension is checked before the text, so a null text with a bad dimension still gets the
  // dimension message.
  if (nin != 1 && nin != 2) {
    qorfprintf(stderr, "\nCall to InterpretExpression with invalid dimension %d", nin);
    qorfprintf(stderr, "\nThe dimension is limited to 1 or 2.\n");
    return -1;
  }
  if (text == nullptr) return -1;
  const int expression = CheckExpressionQuietly(nullptr, text, nin, names, 1);
  // A text that parses as an expression wins over a file of the same name, and its discontinuity
  // flag is fixed at 1.
  if (expression >= 0) return ExpressInit(expression, XPRESS_EXPRESSION, nin, 1, -1, 1);
  qorprintf("\nInterpretExpression> Try to read the file %s\n", text);
  if (nin == 1) return OneInputTable(text, names, m1, m2);
  return TwoInputTable(text, names, m1, m2, m3, m4);
}

// Objects from strinit_ are reachable here too, since both share the one store of ids.
extern "C" double ComputeExpression(int index, double x, double y) {
  const Xpress *object = qor::tables::FindXpress(index);
  if (object == nullptr) {
    qorfprintf(stderr, "Call to ComputeExpression with an invalid index %d\n", index);
    qorfprintf(stderr, "No expression structure or spline has been created with this index\n");
    qorfprintf(stderr, "Terminating program\n");
    QorExit(1);
    return 0.0;
  }
  // Passed as the last argument of every table getter below.
  const int hold = 1;
  if (object->kind == XPRESS_EXPRESSION) {
    // An expression of one variable also receives y, and only the first value is its input.
    double vars[2] = {x, y};
    return EvaluateExpression(object->id, vars);
  }
  if (object->kind == XPRESS_TABLE) {
    const int id = object->id;
    switch (object->format) {
      case TABLE_FORMAT_1D:
        return getlspl_(&id, &x, &hold);
      case TABLE_FORMAT_1D + 1:
        return getlspl2_(&id, &x, &y, &hold);
      default:
        // Any other table format, T1D included, is evaluated as a multi-spline at (x, y).
        return getmspl_(&id, &x, &y, &hold);
    }
  }
  // Response-surface objects also reach this line and end the run.
  qorfprintf(stderr, "Call to ComputeExpression with unknown object type (%d).\n", object->kind);
  QorExit(1);
  return 0.0;
}
