// Entries of the table readers (0D, 1D, grids, sliced, XY and multi-line,
// linear models, response surfaces) and of the string objects that read a
// law from a table file or an expression.
#include <cstdlib>
#include <string>

#include "reader_entries_internal.h"
#include "reader_session.h"
#include "tables/table_files/linear_model_readers.h"
#include "tables/response_surfaces/rsm.h"
#include "tables/string_objects.h"
#include "tables/table_files.h"
#include "tables/table_files/xy_multiline_readers.h"

namespace qorfuzz {

namespace {

// Frees the first count strings and then the array itself, so count must not exceed the strings
// the list holds; a null list is skipped.
void FreeTexts(char **texts, int count) {
  if (texts == nullptr) return;
  for (int i = 0; i < count; ++i) std::free(texts[i]);
  std::free(texts);
}

// A NULL-ended list's length.
int Length(char **texts) {
  // Counts the entries before the first null one, for example 2 for {"a", "b", NULL}; a null list
  // counts as 0.
  int n = 0;
  while (texts != nullptr && texts[n] != nullptr) ++n;
  return n;
}

}  // namespace

// The same file is offered to the format probe, then to the 0D reader with one unit, then to the
// 1D reader with a value unit and an axis unit, each in its own run.
void FeedValueTables(const std::uint8_t *data, std::size_t size) {
  Run run;
  const std::string path = WriteInput("values.tab", data, size);
  run([&] { (void)GetTableFormat(path.c_str()); });
  run([&] {
    int count = -1;
    double *values = nullptr;
    char unit[] = "Pa";
    char *units[] = {unit};
    rtable0du_(path.c_str(), &count, &values, units);
    // The outputs start null, so std::free does nothing when the reader never set them.
    std::free(values);
  });
  run([&] {
    int count = -1;
    double *x = nullptr, *y = nullptr;
    char valueUnit[] = "Pa", axisUnit[] = "K";
    char *units[] = {valueUnit, axisUnit};
    rtable1du_(path.c_str(), &count, &x, &y, units);
    std::free(x);
    std::free(y);
  });
}

// The n-dimensional reader gets no unit list (nullptr), while the 3D reader gets four units: the
// three axes and the value.
void FeedGridTables(const std::uint8_t *data, std::size_t size) {
  Run run;
  const std::string path = WriteInput("grid.tab", data, size);
  run([&] {
    int dim = 0;
    int *points = nullptr;
    double *axes = nullptr, *values = nullptr;
    (void)rtablend_(path.c_str(), &dim, &points, &axes, &values, nullptr);
    std::free(points);
    std::free(axes);
    std::free(values);
  });
  run([&] {
    int nx = 0, ny = 0, nz = 0;
    double *x = nullptr, *y = nullptr, *z = nullptr, *values = nullptr;
    char u0[] = "Pa", u1[] = "K", u2[] = "m", u3[] = "bar";
    char *units[] = {u0, u1, u2, u3};
    (void)rtable3du_(path.c_str(), &nx, &ny, &nz, &x, &y, &z, &values, units);
    std::free(x);
    std::free(y);
    std::free(z);
    std::free(values);
  });
}

void FeedSlicedTables(const std::uint8_t *data, std::size_t size) {
  Run run;
  const std::string path = WriteInput("sliced.tab", data, size);
  run([&] {
    int *counts = nullptr;
    double *x = nullptr, *y = nullptr, *u = nullptr;
    (void)rtablemd_(path.c_str(), &counts, &x, &y, &u, nullptr);
    std::free(counts);
    std::free(x);
    std::free(y);
    std::free(u);
  });
  run([&] {
    int parts = 0;
    int *counts = nullptr, *slices = nullptr;
    double *x = nullptr, *y = nullptr, *z = nullptr, *u = nullptr;
    (void)rtablem3d_(path.c_str(), &parts, &counts, &slices, &x, &y, &z, &u, nullptr);
    std::free(counts);
    std::free(slices);
    std::free(x);
    std::free(y);
    std::free(z);
    std::free(u);
  });
}

void FeedXyTables(const std::uint8_t *data, std::size_t size) {
  Run run;
  const std::string path = WriteInput("xy.tab", data, size);
  run([&] {
    int rows = 0, columns = 0;
    double *values = nullptr;
    char u0[] = "Pa", u1[] = "K";
    char *units[] = {u0, u1, nullptr};
    (void)rtablexy_(path.c_str(), &rows, &columns, &values, " \t;,", units);
    std::free(values);
  });
  run([&] {
    // skip is passed by pointer to the reader.
    int count = 0, skip = 1;
    char **lines = rtableml_(path.c_str(), &count, &skip);
    // The list is freed by the count the reader returned, not by a null end.
    FreeTexts(lines, count);
  });
}

void FeedLinearModels(const std::uint8_t *data, std::size_t size) {
  Run run;
  const std::string path = WriteInput("model.jac", data, size);
  // Both linear-model readers take the same arguments, so one lambda body serves each, and each
  // gets its own run on the same file.
  for (auto reader : {&qorreadjac_, &qorreadssp_}) {
    run([&] {
      int states = 0, inputs = 0, outputs = 0;
      double *A = nullptr, *B = nullptr, *C = nullptr, *D = nullptr, *x0 = nullptr;
      (void)reader(path.c_str(), &states, &inputs, &outputs, &A, &B, &C, &D, &x0);
      // All five matrices are released, and the null ones cost nothing.
      for (double *m : {A, B, C, D, x0}) std::free(m);
    });
  }
}

void FeedResponseSurfaces(const std::uint8_t *data, std::size_t size) {
  Run run;
  const std::string path = WriteInput("model.rsm", data, size);
  run([&] {
    int nf = 0, nr = 0, order = 0;
    char **factors = nullptr, **responses = nullptr, **unusedNames = nullptr,
         **unusedValues = nullptr;
    double ***blocks = nullptr;
    // The outputs are freed only after a read that returned 1.
    if (rsmread_(path.c_str(), &nf, &nr, &factors, &responses, &blocks, &unusedNames,
                 &unusedValues, &order) != 1)
      return;
    rsmfreelist_(&order, &nf, &nr, blocks);
    FreeTexts(factors, nf);
    FreeTexts(responses, nr);
    // No count comes back for these two lists, so their length is taken up to their null end.
    FreeTexts(unusedNames, Length(unusedNames));
    FreeTexts(unusedValues, Length(unusedValues));
  });
}

// A law of one variable: the input as an expression, then the input as a
// table file read as a cubic spline; each evaluated once.
void FeedLaws(const std::uint8_t *data, std::size_t size) {
  Run run;
  const std::string path = WriteInput("law.tab", data, size);
  // The raw bytes, including any zero byte, become the expression text; c_str() later ends it at
  // the first zero.
  const std::string expression(reinterpret_cast<const char *>(data), size);
  // The first pass hands the bytes themselves to strinitu_, and the second hands the path of the
  // file holding them.
  for (const std::string &text : {expression, path}) {
    run([&] {
      int dim = 1, nvars = 1, interp = 3, disc = 0;
      int bounds[2] = {1, 1}, ends[2] = {1, 1};
      double slopes[2] = {0.0, 0.0};
      char variable[] = "T";
      char *names[] = {variable};
      char valueUnit[] = "barA", variableUnit[] = "degC";
      char *units[] = {valueUnit, variableUnit};
      int id = strinitu_(text.c_str(), &dim, names, &nvars, &interp, bounds, ends, slopes, &disc,
                         units);
      // A negative id means no law was set up, so there is nothing to evaluate.
      if (id < 0) return;
      // The law is evaluated once at T = 20 in the variable unit given above.
      double T = 20.0, value = 0.0;
      (void)streval_(&id, &T, &value);
    });
  }
}

}  // namespace qorfuzz
