#include "solvers/linear_analysis/la_request.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "runtime/at_end.h"
#include "runtime/settings/file_names.h"
#include "runtime/global_system.h"
#include "runtime/text/line_readers.h"
#include "runtime/messages.h"
#include "runtime/text/value_readers.h"
#include "solvers/linear_analysis/la_automatic.h"

namespace {

constexpr double kNoTime = 1e30;

// Line lengths of the request file: the count line may hold one character
// more than every later line. MyFgets keeps to them (a longer line is read in
// pieces), so no line can overrun a buffer.
constexpr int kFirstLineSize = 2048 + 1;
constexpr int kLineSize = 2047 + 1;

constexpr const char *kCantRead = "Can't read linear analysis file";
constexpr const char *kBadFixed = "Error in specification of fixed states in linear analysis file";
constexpr const char *kBadControl =
    "Error in specification of control variable in linear analysis file";
constexpr const char *kBadObserver =
    "Error in specification of observer variable in linear analysis file";
constexpr const char *kAllNull = "Arrays A, B, C and D are all null, can't do linear analysis\n";
constexpr const char *kNoTimeStorage = "Can't allocate storage for linear analysis times";
constexpr const char *kNoStateStorage = "Can't allocate storage for states";
constexpr const char *kNoFixedStorage = "Can't allocate storage for fixed states";
constexpr const char *kNoControlStorage = "Can't allocate storage for control variables";
constexpr const char *kNoObserverStorage = "Can't allocate storage for observer variables";

// The reading's file, closed however the reading ends.
struct RequestFile {
  FILE *f = nullptr;
  explicit RequestFile(const char *path) : f(path ? std::fopen(path, "r") : nullptr) {}
  ~RequestFile() { Close(); }
  RequestFile(const RequestFile &) = delete;
  RequestFile &operator=(const RequestFile &) = delete;
  void Close() {
    if (f != nullptr) std::fclose(f);
    f = nullptr;
  }
};

// A number at the front of a text as "%d" reads it; a value that does not fit
// an int is no number.
enum class Scan { Absent, Bad, Ok };

Scan ScanInt(const char *&p, int *out) {
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  if (*p == '\0') return Scan::Absent;
  errno = 0;
  char *end = nullptr;
  const long value = std::strtol(p, &end, 10);
  if (end == p) return Scan::Absent;
  if (errno == ERANGE || value < INT_MIN || value > INT_MAX) return Scan::Bad;
  p = end;
  *out = static_cast<int>(value);
  return Scan::Ok;
}

// Matches a literal word after any white space, as a scanf directive does.
bool ScanWord(const char *&p, const char *word) {
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  const size_t n = std::strlen(word);
  if (std::strncmp(p, word, n) != 0) return false;
  p += n;
  return true;
}

bool ReadLine(FILE *f, char *buffer, int size) { return MyFgets(buffer, size, f) != nullptr; }

bool ReadCountLine(FILE *f, char *buffer, int size, int *count) {
  if (!ReadLine(f, buffer, size)) return false;
  const char *p = buffer;
  return ScanInt(p, count) == Scan::Ok;
}

// One time per line ("%le"). A NaN cannot be placed among the times, so it is
// not a readable time.
bool ReadTimeLine(FILE *f, char *buffer, double *time) {
  if (!ReadLine(f, buffer, kLineSize)) return false;
  char *end = nullptr;
  const double value = std::strtod(buffer, &end);
  if (end == buffer || std::isnan(value)) return false;
  *time = value;
  return true;
}

// Lists are grown as their entries are read, never sized by the count alone:
// a count far beyond what the file holds then ends as an unreadable file
// instead of claiming memory for entries that do not exist.
constexpr int kChunk = 1024;

// Appends one entry; false when the memory is not there.
template <class T>
bool Append(std::vector<T> &v, T value) {
  try {
    v.push_back(value);
    return true;
  } catch (const std::bad_alloc &) {
    return false;
  }
}

enum class Outcome { Ok, Short, OutOfRange, NoMemory };

// Reads count times, one per line.
Outcome ReadTimes(FILE *f, char *line, int count, std::vector<double> &times) {
  times.clear();
  for (int i = 0; i < count; ++i) {
    double t = 0.0;
    if (!ReadTimeLine(f, line, &t)) return Outcome::Short;
    if (!Append(times, t)) return Outcome::NoMemory;
  }
  return Outcome::Ok;
}

// Reads count indices in free format; each must lie in [0, limit).
Outcome ReadIndices(FILE *f, int count, long limit, std::vector<int> &out) {
  out.clear();
  int chunk[kChunk];
  for (int left = count; left > 0;) {
    const int n = std::min(left, kChunk);
    const int got = GetIntValues(f, n, chunk);
    for (int k = 0; k < got; ++k) {
      if (!Append(out, chunk[k])) return Outcome::NoMemory;
    }
    if (got < n) return Outcome::Short;
    left -= n;
  }
  for (int v : out) {
    if (v < 0 || v >= limit) return Outcome::OutOfRange;
  }
  return Outcome::Ok;
}

// The message of a list's failure.
const char *ListError(Outcome outcome, const char *outOfRange, const char *noMemory) {
  switch (outcome) {
    case Outcome::Short:
      return kCantRead;
    case Outcome::OutOfRange:
      return outOfRange;
    case Outcome::NoMemory:
      return noMemory;
    case Outcome::Ok:
      break;
  }
  return nullptr;
}

// A count line, then (for a count above 0) that many variable numbers into
// list; a count below 1 leaves the list empty. NULL, or the failure's message.
const char *ReadVariableList(FILE *f, char *line, int variables, int *count,
                             std::vector<int> &list, const char *outOfRange,
                             const char *noMemory) {
  if (!ReadCountLine(f, line, kLineSize, count)) return kCantRead;
  if (*count > 0) return ListError(ReadIndices(f, *count, variables, list), outOfRange, noMemory);
  list.clear();
  return nullptr;
}

// The whole reading; returns NULL when the request is armed, else the
// message of the failure (and sets *quiet for a count below 1, which is no
// failure).
const char *ReadRequest(qor::LADetails &la, FILE *f, int variables, bool *quiet) {
  std::vector<char> buffer(kFirstLineSize);
  char *line = buffer.data();

  int count = 0;
  if (!ReadCountLine(f, line, kFirstLineSize, &count)) return kCantRead;
  if (count < 1) {
    la.num_LA_times = 0;
    *quiet = true;
    return nullptr;
  }
  la.num_LA_times = count;
  if (const char *e = ListError(ReadTimes(f, line, count, la.LA_times), kCantRead, kNoTimeStorage)) {
    return e;
  }
  std::qsort(la.LA_times.data(), la.LA_times.size(), sizeof(double), &LA_cmp);

  // "<fixed> fixed states <implicit>": without the second number the
  // implicit count of the previous reading stays.
  if (!ReadLine(f, line, kLineSize)) return kCantRead;
  const char *p = line;
  int fixed = 0;
  if (ScanInt(p, &fixed) != Scan::Ok) return kCantRead;
  la.num_fixed = fixed;
  if (ScanWord(p, "fixed") && ScanWord(p, "states")) {
    int implicit = 0;
    const Scan second = ScanInt(p, &implicit);
    if (second == Scan::Bad) return kCantRead;
    if (second == Scan::Ok) la.num_implicit = implicit;
  }
  const long unknowns = static_cast<long>(la.true_states) + la.num_implicit;
  if (la.num_fixed < 0 || la.true_states < 0 || la.num_implicit < 0 || la.num_fixed > unknowns) {
    return kBadFixed;
  }

  // One flag per unknown of the model, whatever the file declares, so that a
  // linearisation reading the flag of every unknown stays inside the list.
  // A fresh list every time: flags of an earlier reading must not survive.
  const GlobalSystem *system = GetGlobalSystem();
  const long modelUnknowns = system != nullptr ? system->numUnknowns : unknowns;
  la.LA_states.clear();
  if (modelUnknowns > 0) {
    try {
      la.LA_states.assign(static_cast<size_t>(modelUnknowns), 1);
    } catch (const std::bad_alloc &) {
      return kNoStateStorage;
    }
  }

  if (la.num_fixed > 0) {
    std::vector<int> fixedList;
    const long limit = std::min(unknowns, modelUnknowns);
    if (const char *e = ListError(ReadIndices(f, la.num_fixed, limit, fixedList), kBadFixed,
                                  kNoFixedStorage)) {
      return e;
    }
    // The same unknown named twice would leave fewer free unknowns than the
    // count promises, and every matrix of the linearisation would be sized
    // wrongly.
    for (int i : fixedList) {
      if (la.LA_states[i] == 0) return kBadFixed;
      la.LA_states[i] = 0;
    }
  }

  if (const char *e = ReadVariableList(f, line, variables, &la.num_control, la.LA_control,
                                       kBadControl, kNoControlStorage)) {
    return e;
  }
  if (const char *e = ReadVariableList(f, line, variables, &la.num_observer, la.LA_observer,
                                       kBadObserver, kNoObserverStorage)) {
    return e;
  }

  // Nothing to compute when every matrix of the linear model is empty. The
  // counts may be negative (they read as none) and large, so the sizes are
  // formed exactly in a wide integer.
  __extension__ using Wide = __int128;
  const Wide free = static_cast<Wide>(unknowns) - la.num_fixed;
  const Wide nc = la.num_control;
  const Wide no = la.num_observer;
  if ((la.num_implicit + free) * (free + nc + no) + nc * no == 0) return kAllNull;
  return nullptr;
}

}  // namespace

namespace qor {

LADetails &LARequest() {
  static LADetails request;
  return request;
}

void ResetLARequest() { LARequest() = LADetails{}; }

namespace {

bool AllDigits(const std::string &text, size_t from, size_t to) {
  if (from >= to) return false;
  for (size_t i = from; i < to; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

}  // namespace

int RemoveNumberedJacobianFiles(const std::string &circuit, const char *extension) {
  namespace fs = std::filesystem;
  const fs::path circuitPath(circuit);
  const std::string stem = circuitPath.filename().string() + ".jac";
  fs::path directory = circuitPath.parent_path();
  if (directory.empty()) directory = ".";
  const std::string suffix = extension != nullptr ? std::string(".") + extension : std::string();

  // The names are collected first: removing entries while iterating a
  // directory leaves the iteration's order unspecified.
  std::vector<fs::path> doomed;
  std::error_code ec;
  for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() <= stem.size() + suffix.size() || name.compare(0, stem.size(), stem) != 0) {
      continue;
    }
    if (name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
    if (!AllDigits(name, stem.size(), name.size() - suffix.size())) continue;
    std::error_code type;
    if (it->is_regular_file(type) || it->is_symlink(type)) doomed.push_back(it->path());
  }
  int removed = 0;
  for (const fs::path &path : doomed) {
    std::error_code remove;
    if (fs::remove(path, remove)) ++removed;
  }
  return removed;
}

}  // namespace qor

extern "C" int LA_cmp(const void *first, const void *second) {
  const double a = *static_cast<const double *>(first);
  const double b = *static_cast<const double *>(second);
  if (a < b) return -1;
  if (a > b) return 1;
  return 0;
}

extern "C" void CleanUp(const char *msg) {
  qor::LADetails &la = qor::LARequest();
  bool printed = false;
  if (la.num_LA_times >= 1) {
    qorfprintf(stderr, "%s\n", msg);
    printed = true;
  }
  if (ALA_IsActive()) {
    if (!printed) qorfprintf(stderr, "%s\n", msg);
    qorfprintf(stderr, "Automated linearization has been disabled.\n");
    ALA_Setparam(0, 0, 0.1);
  }
  la.num_LA_times = 0;
  la.num_fixed = 0;
  la.num_control = 0;
  la.num_observer = 0;
  la.LA_times.clear();
  la.LA_states.clear();
  la.LA_control.clear();
  la.LA_observer.clear();
  // Nothing is requested any more: no time may fall due from what is left.
  la.linear_analysis = 0;
  la.next_time = kNoTime;
}

extern "C" int SetLADetails(const char *path, int explicitStates, int variables, double t0,
                            double rtol, double atol, double runLength) {
  qor::LADetails &la = qor::LARequest();
  la.true_states = explicitStates;
  la.Rtol = rtol;
  la.Atol = atol;
  la.Trange = runLength;
  const char *circuit = GetCircuitName();
  la.filename = circuit != nullptr ? circuit : "";

  RequestFile file(path);
  if (file.f == nullptr) {
    CleanUp(kCantRead);
    return 0;
  }
  bool quiet = false;
  const char *error = ReadRequest(la, file.f, variables, &quiet);
  file.Close();
  if (error != nullptr) {
    CleanUp(error);
    return 0;
  }
  if (quiet) return 0;

  la.linear_analysis = 1;
  qor::RemoveNumberedJacobianFiles(la.filename, GetFileNameExtension());
  CheckForLATime(t0);
  return 0;
}

extern "C" int ThereIsLA(void) { return qor::LARequest().linear_analysis; }

extern "C" double CheckForLATime(double t) {
  qor::LADetails &la = qor::LARequest();
  const int count = std::min(la.num_LA_times, static_cast<int>(la.LA_times.size()));
  auto timeAt = [&](int region) { return region < count ? la.LA_times[region] : kNoTime; };

  if (la.first_visit == 1) {
    QorResetIntAtEnd(&la.first_visit, 1);
    la.first_visit = 0;
    la.region = 0;
    while (la.region < count && la.LA_times[la.region] < t) ++la.region;
    la.next_time = timeAt(la.region);
    if (la.region >= count) la.linear_analysis = 0;
    return kNoTime;
  }
  if (t >= la.next_time && la.region < count) {
    const double due = la.next_time;
    ++la.region;
    la.next_time = timeAt(la.region);
    return due;
  }
  if (la.region >= count) la.linear_analysis = 0;
  return kNoTime;
}

extern "C" void GetNumbers(int *numFixed, int *numControl, int *numObserver, int *trueStates,
                           double *rtol, double *atol, double *runLength) {
  const qor::LADetails &la = qor::LARequest();
  *numFixed = la.num_fixed;
  *numControl = la.num_control;
  *numObserver = la.num_observer;
  *trueStates = la.true_states;
  *rtol = la.Rtol;
  *atol = la.Atol;
  *runLength = la.Trange;
}

extern "C" int GetLAState(int i) {
  const qor::LADetails &la = qor::LARequest();
  if (i < 0 || static_cast<size_t>(i) >= la.LA_states.size()) return 1;
  return la.LA_states[static_cast<size_t>(i)];
}

extern "C" int GetLAControl(int k) {
  const qor::LADetails &la = qor::LARequest();
  if (k < 0 || static_cast<size_t>(k) >= la.LA_control.size()) return -1;
  return la.LA_control[static_cast<size_t>(k)];
}

extern "C" int GetLAObserver(int k) {
  const qor::LADetails &la = qor::LARequest();
  if (k < 0 || static_cast<size_t>(k) >= la.LA_observer.size()) return -1;
  return la.LA_observer[static_cast<size_t>(k)];
}
