#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "runtime/exit.h"
#include "runtime/text/file_handle.h"
#include "runtime/text/line_readers.h"
#include "runtime/messages.h"
#include "runtime/text/number_reader.h"
#include "runtime/text/value_readers.h"
#include "tables/table_files/linear_model_readers.h"
#include "tables/table_files/stream_capacity.h"
#include "tables/table_files.h"

namespace {

struct FreeDeleter {
  void operator()(void *p) const { std::free(p); }
};
// An array handed to the caller with malloc ownership, released here unless
// the read succeeds.
using Values = std::unique_ptr<double, FreeDeleter>;

struct ModelSizes {
  int states = 0;
  int inputs = 0;
  int outputs = 0;

  bool AllPositive() const { return states > 0 && inputs > 0 && outputs > 0; }
  // Element counts of A, B, C and D, computed wide so that no count wraps.
  std::int64_t CountA() const { return std::int64_t{states} * states; }
  std::int64_t CountB() const { return std::int64_t{states} * inputs; }
  std::int64_t CountC() const { return std::int64_t{outputs} * states; }
  std::int64_t CountD() const { return std::int64_t{outputs} * inputs; }
  std::int64_t CountABCD() const { return CountA() + CountB() + CountC() + CountD(); }
};

struct ModelArrays {
  Values a, b, c, d, x0;
};

// The caller's places for the model, cleared first and filled only when the
// whole read succeeded, so a failed or aborted read hands out nothing.
struct ModelOutputs {
  int *states;
  int *inputs;
  int *outputs;
  double **a, **b, **c, **d, **x0;

  bool Valid() const {
    return states && inputs && outputs && a && b && c && d && x0;
  }
  void Clear() const {
    *states = *inputs = *outputs = 0;
    *a = *b = *c = *d = *x0 = nullptr;
  }
  int HandOver(const ModelSizes &sizes, ModelArrays &arrays) const {
    *states = sizes.states;
    *inputs = sizes.inputs;
    *outputs = sizes.outputs;
    *a = arrays.a.release();
    *b = arrays.b.release();
    *c = arrays.c.release();
    *d = arrays.d.release();
    *x0 = arrays.x0.release();
    return 1;
  }
};

// The value readers index arrays with an int, so a larger array is as
// impossible to hold as one the allocator refuses.
Values NewValues(std::int64_t count) {
  if (count < 1 || count > INT_MAX) return nullptr;
  return Values(static_cast<double *>(std::malloc(static_cast<size_t>(count) * sizeof(double))));
}

// The declared counts size the matrices only when the file is large enough
// to hold their values: a damaged count line must not ask for memory the
// file cannot fill. A file that is merely short of a few values is left to
// the reading, which reports the matrix that falls short. false after a
// message.
bool FileHoldsMatrices(FILE *f, const char *name, const ModelSizes &sizes) {
  const std::int64_t fit = qor::tables::MostValuesInFile(f);
  // Each matrix is also read through an int count.
  const std::int64_t largest =
      std::max({sizes.CountA(), sizes.CountB(), sizes.CountC(), sizes.CountD()});
  if (largest <= INT_MAX && sizes.CountABCD() <= fit) return true;
  qorfprintf(stderr,
             "\nFile '%s' declares %d states, %d inputs and %d outputs: more values than the "
             "file holds.\n",
             name, sizes.states, sizes.inputs, sizes.outputs);
  return false;
}

bool AllocateMatrices(const ModelSizes &sizes, ModelArrays &arrays) {
  arrays.a = NewValues(sizes.CountA());
  arrays.b = NewValues(sizes.CountB());
  arrays.c = NewValues(sizes.CountC());
  arrays.d = NewValues(sizes.CountD());
  return arrays.a && arrays.b && arrays.c && arrays.d;
}

// An allocation failure ends the run; the file is closed before that.
void AllocationFailed(qor::FileHandle &file, const char *routine) {
  file.reset();
  MemoryError(routine);
}

// The next line that is not empty once its line end and leading blanks are
// removed; lines of any length are read whole.
const char *NextLine(FILE *f, qor::LineBuffer &line) {
  return qorfgetsclean(f, &line.data, &line.size, 1);
}

// Opens a model file and reads its first non-empty line, reporting either
// failure; an empty handle when the reading cannot go on.
qor::FileHandle OpenModelFile(const char *name, qor::LineBuffer &firstLine) {
  qor::FileHandle file(CommonFopen(name, "r"));
  if (!file) {
    qorfprintf(stderr, "\nUnable to open '%s'\n", name);
    return file;
  }
  if (NextLine(file.get(), firstLine) == nullptr) {
    qorfprintf(stderr, "\nUnable to read '%s'\n", name);
    file.reset();
  }
  return file;
}

bool Contains(const char *text, const char *word) { return std::strstr(text, word) != nullptr; }

// ---------------------------------------------------------------- Jacobian files

// "%d %d %d" at the start of the first line.
bool ScanJacobianCounts(const char *line, ModelSizes &sizes) {
  const char *p = line;
  int values[3];
  for (int &value : values) {
    if (QorParseInt(p, &value, &p) != 1) return false;
  }
  sizes.states = values[0];
  sizes.inputs = values[1];
  sizes.outputs = values[2];
  return true;
}

// Initial states, one per line from `line` on: the first number of each line.
// Only a file that holds exactly one such line per state and nothing after
// them gives initial states (true); anything else gives none.
bool ReadJacobianInitialStates(FILE *f, qor::LineBuffer &line, double *x0, int states) {
  for (int i = 0; i < states; ++i) {
    if (i > 0 && NextLine(f, line) == nullptr) return false;
    if (QorParseReal(line.data, x0 + i, nullptr) != 1) return false;
  }
  return NextLine(f, line) == nullptr;
}

int ReadJacobianFile(const char *name, const ModelOutputs &out) {
  qor::LineBuffer line;
  qor::FileHandle file = OpenModelFile(name, line);
  if (!file) return 0;

  ModelSizes sizes;
  if (!ScanJacobianCounts(line.data, sizes)) return 0;
  if (!sizes.AllPositive()) {
    qorfprintf(stderr,
               "\nFile '%s' contains some negative or nul dimensions. This is not authorized.\n",
               name);
    return 0;
  }

  if (!FileHoldsMatrices(file.get(), name, sizes)) return 0;
  ModelArrays arrays;
  if (!AllocateMatrices(sizes, arrays)) AllocationFailed(file, "qorreadjac");

  // A short matrix is fatal (GetValues passes the message to DisplayMessage);
  // the handles release the file and the matrices as the run ends.
  FILE *f = file.get();
  if (!GetValues(f, arrays.a.get(), static_cast<int>(sizes.CountA()), nullptr, 0,
                 "Unable to read A matrix.") ||
      !GetValues(f, arrays.b.get(), static_cast<int>(sizes.CountB()), nullptr, 0,
                 "Unable to read B matrix.") ||
      !GetValues(f, arrays.c.get(), static_cast<int>(sizes.CountC()), nullptr, 0,
                 "Unable to read C matrix.") ||
      !GetValues(f, arrays.d.get(), static_cast<int>(sizes.CountD()), nullptr, 0,
                 "Unable to read D matrix.")) {
    return 0;
  }

  if (NextLine(f, line) == nullptr) return out.HandOver(sizes, arrays);
  if (Contains(line.data, "nilpotency")) {
    qorfprintf(stderr, "\nFile '%s' seems to come from a DAE system. This is not authorized.\n",
               name);
    return 0;
  }
  arrays.x0 = NewValues(sizes.states);
  if (!arrays.x0) AllocationFailed(file, "qorreadjac");
  if (!ReadJacobianInitialStates(f, line, arrays.x0.get(), sizes.states)) arrays.x0.reset();
  return out.HandOver(sizes, arrays);
}

// ------------------------------------------------------------- state-space files

// Which count a count line gives: by its keyword when it holds "number", else
// by its position among the three count lines. nullptr: a line passed over.
int *CountOfLine(const char *line, int position, ModelSizes &sizes) {
  if (Contains(line, "number")) {
    if (Contains(line, "state")) return &sizes.states;
    if (Contains(line, "input")) return &sizes.inputs;
    if (Contains(line, "output")) return &sizes.outputs;
    return nullptr;
  }
  int *byPosition[3] = {&sizes.states, &sizes.inputs, &sizes.outputs};
  return byPosition[position];
}

// The three count lines after "STATSP"; false at an end of file among them.
// A line that does not begin with an integer leaves its count unset (0).
bool ReadStateSpaceCounts(FILE *f, qor::LineBuffer &line, ModelSizes &sizes) {
  for (int position = 0; position < 3; ++position) {
    if (NextLine(f, line) == nullptr) return false;
    int *count = CountOfLine(line.data, position, sizes);
    int value = 0;
    if (count != nullptr && QorParseInt(line.data, &value, nullptr) == 1) *count = value;
  }
  return true;
}

// count values, one per non-empty line (the first number of the line); false
// at an end of file, or at a line that does not begin with a number, among them.
bool ReadOnePerLine(FILE *f, qor::LineBuffer &line, double *values, std::int64_t count) {
  for (std::int64_t i = 0; i < count; ++i) {
    if (NextLine(f, line) == nullptr) return false;
    if (QorParseReal(line.data, values + i, nullptr) != 1) return false;
  }
  return true;
}

int ReadStateSpaceFile(const char *name, const ModelOutputs &out) {
  qor::LineBuffer line;
  qor::FileHandle file = OpenModelFile(name, line);
  if (!file) return 0;
  FILE *f = file.get();

  if (Contains(line.data, "TRANSF")) {
    qorfprintf(stderr,
               "\nFile '%s' contains a transfer function. State space model required.\n", name);
    return 0;
  }
  ModelSizes sizes;
  if (Contains(line.data, "STATSP") && !ReadStateSpaceCounts(f, line, sizes)) return 0;
  // A negative count is no more a dimension than a zero one.
  if (!sizes.AllPositive()) {
    qorfprintf(stderr, "\nFile '%s' contains some nul dimensions. This is not authorized.\n",
               name);
    return 0;
  }

  if (!FileHoldsMatrices(f, name, sizes)) return 0;
  ModelArrays arrays;
  if (!AllocateMatrices(sizes, arrays)) AllocationFailed(file, "qorreadssp");
  arrays.x0 = NewValues(sizes.states);
  if (!arrays.x0) AllocationFailed(file, "qorreadssp");

  if (!ReadOnePerLine(f, line, arrays.a.get(), sizes.CountA()) ||
      !ReadOnePerLine(f, line, arrays.b.get(), sizes.CountB()) ||
      !ReadOnePerLine(f, line, arrays.c.get(), sizes.CountC()) ||
      !ReadOnePerLine(f, line, arrays.d.get(), sizes.CountD())) {
    return 0;
  }
  if (!ReadOnePerLine(f, line, arrays.x0.get(), sizes.states)) arrays.x0.reset();
  return out.HandOver(sizes, arrays);
}

// What both entries do: check and clear the caller's places, then run the
// reader of their file kind.
int ReadModel(const char *name, const ModelOutputs &out,
              int (*read)(const char *, const ModelOutputs &)) {
  if (!out.Valid()) return 0;
  out.Clear();
  if (name == nullptr) return 0;
  return read(name, out);
}

}  // namespace

extern "C" int qorreadjac_(const char *name, int *states, int *inputs, int *outputs, double **A,
                           double **B, double **C, double **D, double **x0) {
  return ReadModel(name, {states, inputs, outputs, A, B, C, D, x0}, ReadJacobianFile);
}

extern "C" int qorreadssp_(const char *name, int *states, int *inputs, int *outputs, double **A,
                           double **B, double **C, double **D, double **x0) {
  return ReadModel(name, {states, inputs, outputs, A, B, C, D, x0}, ReadStateSpaceFile);
}
