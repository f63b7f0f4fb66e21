// qorhost: loads a model library, drives one or more runs through its host
// exports and prints every call's result as "<export> -> <value>".
//
//   qorhost --lib LIB [--circuit PATH] [--ext EXT] (--tend T --dt H | --steps t1,t2,...)
//           [options]
//
// Every option is in kOptions below, which both the parser and --help read.
// --no-optimized-jacobian switches the per-column Jacobian off for the whole
// process (QORDisableOptimizedSolver(1) before the first start): every
// Jacobian column is then a full residual.
// --set-double sets a real parameter-table entry before the first start-up;
// the library keeps a host-set value for every later run of the load.
//
// Exit code: 0 when every call returned its success value, 1 otherwise, 2 when
// the library cannot be loaded or lacks an export, the command line is wrong
// (also a value the model would refuse at its first step: a print interval,
// tolerance or largest step that is not positive, an error type other than 0,
// 1 or 2, host times out of order, a host step, --steps gap, print interval or
// largest step below the resolution of the run's times (4 u t, the smallest
// step of the model's integrators), or input and output counts other than the
// model's, which QORGetSizes reports), or the model refuses a --set-double
// value (then nothing runs, and an earlier results file stays as it was).
// Exit code 2 also when another run holds the --dispatch-csv file, or when
// that file is one the run reads (its inputs, the model library, this
// program) or writes (results, performance log, error counts, Jacobians),
// under any name or link. That file is changed only once a start-up has
// succeeded: a run refused or failed before leaves an earlier file of the
// same name as it was. It holds whole rows whenever the run is stopped.
// A continuation (run-type bit 1) goes on from the last record of the
// circuit's results file, whose time is the host's start: read before the
// model is loaded, it is refused with exit 2 (the file as it was) when it
// cannot be continued, when --t0 names another start, or with --runs above 1.
#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "csv_dispatcher.h"
#include "old_results.h"
#include "quentorix_.h"
#include "results_summary.h"
#include "run_files.h"

namespace {

// ---------------------------------------------------------------- exports

#define QOR_HOST_EXPORTS(X)                                                                  \
  X(QORGetParam_type) X(QORGetParam_int) X(QORGetParam_double) X(QORGetParam_string)         \
  X(QORSetParam_int) X(QORSetParam_double) X(QORSetParam_string) X(QORFindParamFromVariable) \
  X(QORGetErrorMsg) X(QORLoadParameters) X(QORChangeOrAddRealGlobalParamValue)               \
  X(QORChangeOrAddIntGlobalParamValue) X(QORChangeOrAddTextGlobalParamValue) X(QORInitSizes) \
  X(QORGetSizes) X(QORGetDisplayVariableValues) X(QORModelGetInputVariables)                 \
  X(QORModelGetOutputVariables) X(QORModelFreeVariableLablesAndUnits)                        \
  X(QORInitializeConditions) X(QORInputs) X(QOROutputs) X(QORDerivatives) X(QORdoAStep)      \
  X(QORdoAStep2) X(QORTerminate) X(QORSetFinalTime) X(QORRequestSimulationInterupt)          \
  X(QORSignalModelUnload) X(QORDisableOptimizedSolver) X(QORSetStabilizingOptions)           \
  X(QORSetMinDisHanOption) X(QORSetUpFixedStepSolver) X(QORSetUpFixedStepSolver2)            \
  X(QORGetTemplateVersion) X(QORInstallfprintf) X(QORWorkingDir) X(STDSIMInitModel)          \
  X(STDSIMdoAStep2) X(STDSIMTerminate) X(_setProviderHookC) X(_setChannelsRedirector)        \
  X(_constructFileNames) X(_changeResultFileName)

// One typed pointer per export, resolved by name.
struct ModelLibrary {
#define QOR_HOST_FIELD(name) decltype(&::name) name = nullptr;
  QOR_HOST_EXPORTS(QOR_HOST_FIELD)
#undef QOR_HOST_FIELD
  void *handle = nullptr;
};

// Resolves every export; reports each missing one. True when all are there.
bool Resolve(ModelLibrary &lib) {
  bool complete = true;
#define QOR_HOST_RESOLVE(name)                                                          \
  lib.name = reinterpret_cast<decltype(&::name)>(dlsym(lib.handle, #name));             \
  if (lib.name == nullptr) {                                                            \
    std::fprintf(stderr, "qorhost: the model library does not export %s\n", #name);    \
    complete = false;                                                                   \
  }
  QOR_HOST_EXPORTS(QOR_HOST_RESOLVE)
#undef QOR_HOST_RESOLVE
  return complete;
}

// ---------------------------------------------------------------- options

struct Options {
  std::string lib;
  std::optional<std::string> circuit;
  std::optional<std::string> ext;
  double t0 = 0.0;
  bool t0Given = false;
  std::optional<double> printInterval;
  std::optional<double> maxStep;
  double tol = 1e-6;
  int errorType = 0;
  int outputMode = 0;
  int discPrintout = 0;
  int stats = 0;
  int runType = 8;
  int cautious = 0;
  int inputCount = 0;
  int outputCount = 0;
  std::optional<double> tend;
  std::optional<double> dt;
  std::vector<double> steps;
  std::optional<double> finalTime;
  std::optional<std::string> dispatchCsv;
  bool redirect = false;
  int runs = 1;
  bool unload = true;
  bool optimizedJacobian = true;
  bool summary = false;
  std::vector<std::pair<int, double>> setDoubles;  // entry, value; in command-line order
  // A continuation's old results file as the run found it; t0 is its last time.
  std::optional<qorhost::OldResults> continued;
};

// Run-type bit: go on from the results file's last record, appending to it.
constexpr int kContinuationBit = 1;

[[noreturn]] void Usage(const std::string &why) {
  std::fprintf(stderr, "qorhost: %s\n", why.c_str());
  std::fprintf(stderr,
               "usage: qorhost --lib LIB [--circuit PATH] [--ext EXT] (--tend T --dt H | --steps "
               "t1,t2,...) [options]\n"
               "       qorhost --help lists every option\n");
  std::exit(2);
}

// A number beyond the range of a double is refused as typed (`named`, by
// default the option and its text): strtod reads 1e400 as an infinity and
// 1e-400 as 0, and a later check would name a value nobody gave.
double ToDouble(const std::string &option, const std::string &text, std::string named = "") {
  char *end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0') Usage(option + " expects a number, not '" + text + "'");
  if (errno == ERANGE && (std::isinf(v) || v == 0.0)) {
    if (named.empty()) named = option + " " + text;
    Usage(named + " is out of the range of a double");
  }
  return v;
}

int ToInt(const std::string &option, const std::string &text) {
  char *end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || v < INT32_MIN || v > INT32_MAX)
    Usage(option + " expects an integer, not '" + text + "'");
  return static_cast<int>(v);
}

// "INDEX=VALUE" of --set-double.
std::pair<int, double> ToEntryValue(const std::string &option, const std::string &text) {
  const size_t eq = text.find('=');
  if (eq == std::string::npos) Usage(option + " expects INDEX=VALUE, not '" + text + "'");
  return {ToInt(option, text.substr(0, eq)),
          ToDouble(option, text.substr(eq + 1), option + " " + text)};
}

// One command-line option: the parser and --help both read this table, so
// the help lists exactly what the parser accepts.
struct OptionSpec {
  const char *name;
  const char *argument;  // nullptr for a flag
  const char *help;
  void (*take)(Options &o, const std::string &option, const std::string &value);
};

[[noreturn]] void Help();

const OptionSpec kOptions[] = {
    {"--lib", "LIB", "the model library to load (required)",
     [](Options &o, const std::string &, const std::string &v) { o.lib = v; }},
    {"--circuit", "PATH", "inputs PATH.data .sim .lock, results PATH.results",
     [](Options &o, const std::string &, const std::string &v) { o.circuit = v; }},
    {"--ext", "EXT", "batch extension added to the run files' names",
     [](Options &o, const std::string &, const std::string &v) { o.ext = v; }},
    {"--tend", "T", "end time in s, reached in host steps of --dt",
     [](Options &o, const std::string &a, const std::string &v) { o.tend = ToDouble(a, v); }},
    {"--dt", "H", "host step in s (also the default print interval)",
     [](Options &o, const std::string &a, const std::string &v) { o.dt = ToDouble(a, v); }},
    {"--steps", "t1,t2,...", "host step end times instead of --tend and --dt",
     [](Options &o, const std::string &a, const std::string &v) {
       std::stringstream list(v);
       std::string item;
       while (std::getline(list, item, ',')) o.steps.push_back(ToDouble(a, item));
     }},
    {"--t0", "T0", "start time in s (0); a continuation's is its results file's last",
     [](Options &o, const std::string &a, const std::string &v) {
       o.t0 = ToDouble(a, v);
       o.t0Given = true;
     }},
    {"--print-interval", "P", "time between integrator records in s (--dt)",
     [](Options &o, const std::string &a, const std::string &v) {
       o.printInterval = ToDouble(a, v);
     }},
    {"--max-step", "H", "largest integrator step in s (print interval)",
     [](Options &o, const std::string &a, const std::string &v) { o.maxStep = ToDouble(a, v); }},
    {"--tol", "TOL", "integration tolerance (1e-6)",
     [](Options &o, const std::string &a, const std::string &v) { o.tol = ToDouble(a, v); }},
    {"--error-type", "E", "0 mixed, 1 relative, 2 absolute error test (0)",
     [](Options &o, const std::string &a, const std::string &v) { o.errorType = ToInt(a, v); }},
    {"--output-mode", "M", "2 prints no \"Time =\" lines (0)",
     [](Options &o, const std::string &a, const std::string &v) { o.outputMode = ToInt(a, v); }},
    {"--disc-printout", "D", "1 prints each located discontinuity (0)",
     [](Options &o, const std::string &a, const std::string &v) {
       o.discPrintout = ToInt(a, v);
     }},
    {"--stats", "S", "1 prints the run statistics at the end (0)",
     [](Options &o, const std::string &a, const std::string &v) { o.stats = ToInt(a, v); }},
#define QOR_HELP_INDENT "\n                             "
    {"--runtype", "R",
     "run type, the sum of these bits (8); 4 or 8 is needed:"
     QOR_HELP_INDENT "8   dynamic run: integrate in time"
     QOR_HELP_INDENT "4   stabilising phase first (4 alone: no integration)"
     QOR_HELP_INDENT "1   continuation: go on from the last record of PATH.results"
     QOR_HELP_INDENT "    and append to it (9: a dynamic continuation); the host"
     QOR_HELP_INDENT "    starts at that record's time, --t0 must agree with it"
     QOR_HELP_INDENT "2   start from the values of the last record of PATH.results,"
     QOR_HELP_INDENT "    write a new results file from --t0"
     QOR_HELP_INDENT "16  hold inputs: submodels see the start time, not the current one"
     QOR_HELP_INDENT "256 every Jacobian column from a full residual",
#undef QOR_HELP_INDENT
     [](Options &o, const std::string &a, const std::string &v) { o.runType = ToInt(a, v); }},
    {"--cautious", "C", "1: cautious start, max step the print interval",
     [](Options &o, const std::string &a, const std::string &v) { o.cautious = ToInt(a, v); }},
    {"--input-count", "N", "model inputs handed over each step (0)",
     [](Options &o, const std::string &a, const std::string &v) { o.inputCount = ToInt(a, v); }},
    {"--output-count", "N", "model outputs read back each step (0)",
     [](Options &o, const std::string &a, const std::string &v) {
       o.outputCount = ToInt(a, v);
     }},
    {"--final-time", "TF", "final time told to the model (last host time)",
     [](Options &o, const std::string &a, const std::string &v) { o.finalTime = ToDouble(a, v); }},
    {"--dispatch-csv", "FILE",
     "records to FILE as CSV, first line t,v0,v1,... (whole rows)",
     [](Options &o, const std::string &, const std::string &v) { o.dispatchCsv = v; }},
    {"--redirect", nullptr, "model messages via the host, prefixed 1> or 2>",
     [](Options &o, const std::string &, const std::string &) { o.redirect = true; }},
    {"--runs", "N", "runs of the same load, one after another (1)",
     [](Options &o, const std::string &a, const std::string &v) { o.runs = ToInt(a, v); }},
    {"--no-unload", nullptr, "leave the model loaded at the end",
     [](Options &o, const std::string &, const std::string &) { o.unload = false; }},
    {"--no-optimized-jacobian", nullptr, "every Jacobian column from a full residual",
     [](Options &o, const std::string &, const std::string &) { o.optimizedJacobian = false; }},
    {"--summary", nullptr,
     "R, N, first and last time of this run's results (a continuation:"
     "\n                             the records it appended, then the whole file)",
     [](Options &o, const std::string &, const std::string &) { o.summary = true; }},
    {"--set-double", "INDEX=VALUE",
     "real table entry set before the start (repeatable)",
     [](Options &o, const std::string &a, const std::string &v) {
       o.setDoubles.push_back(ToEntryValue(a, v));
     }},
    {"--help", nullptr, "print this help and exit (also -h)",
     [](Options &, const std::string &, const std::string &) { Help(); }},
};

void Help() {
  std::printf(
      "usage: qorhost --lib LIB [--circuit PATH] [--ext EXT] (--tend T --dt H | --steps "
      "t1,t2,...) [options]\n"
      "Loads a model library, runs it through its host exports and prints every\n"
      "call's result as \"<export> -> <value>\". Exit 0 when every call succeeded,\n"
      "1 when one failed, 2 for a wrong command line, a library that cannot be\n"
      "loaded or a value the model refuses, or when another run holds the\n"
      "--dispatch-csv file or it is a file the run reads or writes (a run that\n"
      "does not start leaves that file as it was), or a continuation cannot go on\n"
      "from its results file (left as it was).\n"
      "\noptions:\n");
  for (const OptionSpec &spec : kOptions) {
    std::string left = spec.name;
    if (spec.argument != nullptr) left += std::string(" ") + spec.argument;
    std::printf("  %-26s %s\n", left.c_str(), spec.help);
  }
  std::exit(0);
}

const OptionSpec *FindOption(const std::string &name) {
  for (const OptionSpec &spec : kOptions)
    if (name == spec.name) return &spec;
  return nullptr;
}

// The smallest step the model's integrators take between t and a target,
// 4 u max(|t|, |target|), u the unit roundoff they use (the machine epsilon).
double StepResolution(double t, double target) {
  return 4.0 * std::numeric_limits<double>::epsilon() * std::max(std::fabs(t), std::fabs(target));
}

// The run's last host time as the command line gives it.
double LastHostTime(const Options &o) {
  return o.steps.empty() ? (o.tend ? *o.tend : o.t0) : o.steps.back();
}

// A host step shorter than the resolution ends at once without moving, a
// print interval shorter than it is refused at the first step as an illegal
// communication interval, after the start-up has replaced the results, and
// steps capped below it never end. Checked here at the run's largest time,
// where it is largest, so such a run is refused before anything is written.
void CheckTimeResolution(const Options &o) {
  const double last = LastHostTime(o);
  const double smallest = StepResolution(o.t0, last);
  char text[224];
  auto refuse = [&](const char *what, double v) {
    std::snprintf(text, sizeof text,
                  "%s %g is below the resolution of the times up to %g (steps of %g s)", what, v,
                  last, smallest);
    Usage(text);
  };
  // A --dt that is not positive has its own message (Parse).
  if (o.dt && *o.dt > 0.0 && *o.dt < smallest) refuse("--dt", *o.dt);
  for (size_t k = 0; k < o.steps.size(); ++k) {
    const double before = k == 0 ? o.t0 : o.steps[k - 1];
    if (!(o.steps[k] - before < smallest)) continue;
    std::snprintf(text, sizeof text,
                  "--steps %.17g follows %.17g by less than the resolution of the times up to "
                  "%g (steps of %g s)",
                  o.steps[k], before, last, smallest);
    Usage(text);
  }
  // The defaults the run passes: the print interval is --dt or the first
  // --steps gap (both checked above), the largest step the print interval.
  if (o.printInterval && *o.printInterval < smallest)
    refuse("--print-interval", *o.printInterval);
  if (o.maxStep && *o.maxStep < smallest) refuse("--max-step", *o.maxStep);
}

// The times and real values of the command line, checked before any file is
// touched: every time and the tolerance must be finite (a --set-double value
// is the model's to refuse); the print interval, the tolerance and the
// largest step positive and the error type one of the three (the integrator
// refuses anything else at its first step, after the start-up has replaced
// the results); --tend/--dt must span a positive time the step can resolve;
// the --steps times must follow the start and each other; no final time may
// lie before the start.
void CheckRunTimes(const Options &o) {
  auto finite = [](const char *option, double v) {
    if (!std::isfinite(v)) {
      char text[96];
      std::snprintf(text, sizeof text, "%s %g is not a finite number", option, v);
      Usage(text);
    }
  };
  finite("--t0", o.t0);
  finite("--tol", o.tol);
  if (o.printInterval) finite("--print-interval", *o.printInterval);
  if (o.maxStep) finite("--max-step", *o.maxStep);
  if (o.finalTime) finite("--final-time", *o.finalTime);
  if (o.tend) finite("--tend", *o.tend);
  if (o.dt) finite("--dt", *o.dt);
  for (double t : o.steps) finite("--steps", t);
  char text[160];
  auto positive = [&text](const char *option, double v) {
    if (v > 0.0) return;
    std::snprintf(text, sizeof text, "%s %g must be positive", option, v);
    Usage(text);
  };
  if (o.printInterval) positive("--print-interval", *o.printInterval);
  positive("--tol", o.tol);
  // Another error type leaves both tolerances zero.
  if (o.errorType < 0 || o.errorType > 2) {
    std::snprintf(text, sizeof text, "--error-type %d must be 0, 1 or 2", o.errorType);
    Usage(text);
  }
  if (o.maxStep) positive("--max-step", *o.maxStep);
  for (size_t k = 0; k < o.steps.size(); ++k) {
    const double before = k == 0 ? o.t0 : o.steps[k - 1];
    if (o.steps[k] > before) continue;
    if (k == 0)
      std::snprintf(text, sizeof text, "--steps %g must lie after the start %g", o.steps[k],
                    before);
    else
      std::snprintf(text, sizeof text, "--steps %g must lie after %g", o.steps[k], before);
    Usage(text);
  }
  if (o.finalTime && *o.finalTime < o.t0) {
    std::snprintf(text, sizeof text, "--final-time %g lies before the start %g", *o.finalTime,
                  o.t0);
    Usage(text);
  }
  if (o.tend && o.dt && *o.dt > 0.0) {
    const double t0 = o.t0, tend = *o.tend;
    if (!(tend > t0) || !std::isfinite(tend - t0)) {
      std::snprintf(text, sizeof text, "--tend %g must lie after the start %g", tend, t0);
      Usage(text);
    }
  }
  CheckTimeResolution(o);
}

// The results file the model writes for the command line's circuit.
std::string ResultsPath(const std::string &circuit, const std::optional<std::string> &ext) {
  std::string path = circuit;
  // The model drops a program suffix from the circuit's name.
  if (path.size() >= 4 && path.compare(path.size() - 4, 4, ".exe") == 0)
    path.resize(path.size() - 4);
  path += ".results";
  if (ext && !ext->empty()) path += "." + *ext;
  return path;
}

// The shortest text that reads back as the same time, for a time the user
// is to pass on.
std::string ExactTime(double t) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, t).ptr;
  return std::string(text, end);
}

// A continuation goes on from the last full record of the circuit's results
// file and appends to it: the model starts at that record's time whatever
// start it is passed, so the host's steps start there too (a host stepping
// from another start would integrate backwards, or have its first step span
// more than it says). The file is read here, before the model is loaded,
// without being changed; at its start-up the model checks it against the
// variables it saves. A file that cannot be continued, or a --t0 further
// from its last time than the times' resolution, is refused here with the
// file as it was; with no file the run is a new one, which is said.
void StartFromOldResults(Options &o) {
  if ((o.runType & kContinuationBit) == 0) return;
  // A --t0 that is not finite is CheckRunTimes' to refuse.
  if (o.t0Given && !std::isfinite(o.t0)) return;
  char text[512];
  if (o.runs > 1) {
    std::snprintf(text, sizeof text,
                  "--runs %d with a continuation (--runtype bit 1): each run would go on from "
                  "where the one before ended, which the host's times do not follow; continue "
                  "one run at a time",
                  o.runs);
    Usage(text);
  }
  if (!o.circuit)
    Usage("a continuation (--runtype bit 1) needs --circuit, whose results file it goes on from");
  const std::string path = ResultsPath(*o.circuit, o.ext);
  const qorhost::OldResults old = qorhost::ReadOldResultsFile(path);
  using State = qorhost::OldResults::State;
  if (old.state == State::kMissing) {
    std::printf("qorhost: no results file %s to continue: a new run from %s s\n", path.c_str(),
                ExactTime(o.t0).c_str());
    std::fflush(stdout);
    return;
  }
  if (old.state == State::kUnfit) {
    std::fprintf(stderr, "qorhost: cannot continue from the results file %s: it %s\n",
                 path.c_str(), old.problem.c_str());
    std::exit(2);
  }
  const double resolution =
      StepResolution(std::max(std::fabs(o.t0), std::fabs(old.lastTime)), LastHostTime(o));
  if (o.t0Given && std::fabs(o.t0 - old.lastTime) > resolution) {
    std::snprintf(text, sizeof text,
                  "--t0 %s refused: the continuation goes on from %s, the last time of %s "
                  "(leave --t0 out or pass %s)",
                  ExactTime(o.t0).c_str(), ExactTime(old.lastTime).c_str(), path.c_str(),
                  ExactTime(old.lastTime).c_str());
    Usage(text);
  }
  o.t0 = old.lastTime;
  o.continued = old;
  std::printf("qorhost: continuing %s (R = %d) from its last time %s s\n", path.c_str(),
              old.records, ExactTime(old.lastTime).c_str());
  std::fflush(stdout);
}

Options Parse(int argc, char **argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = std::string(argv[i]) == "-h" ? "--help" : argv[i];
    const OptionSpec *spec = FindOption(a);
    if (spec == nullptr) Usage("unknown option " + a);
    std::string value;
    if (spec->argument != nullptr) {
      if (i + 1 >= argc) Usage(a + " needs a value");
      value = argv[++i];
    }
    spec->take(o, a, value);
  }
  if (o.lib.empty()) Usage("--lib is required");
  if (o.inputCount < 0 || o.outputCount < 0) Usage("counts cannot be negative");
  if (o.runs < 1) Usage("--runs must be at least 1");
  // --steps replaces both: a --tend beside it would be ignored (the run ends
  // at the last listed time), a --dt would become the print interval.
  const char *either = "give either --tend and --dt, or --steps";
  if (!o.steps.empty() && o.tend) Usage(std::string("--tend with --steps: ") + either);
  if (!o.steps.empty() && o.dt) Usage(std::string("--dt with --steps: ") + either);
  if (o.steps.empty() && !(o.tend && o.dt)) Usage(either);
  StartFromOldResults(o);
  CheckRunTimes(o);
  if (o.dt && !(*o.dt > 0.0)) Usage("--dt must be positive");
  return o;
}

// Host times: t0 + k H (computed, not summed) while short of T, then T
// itself when the span is no multiple of H; or the given list. Produced one
// at a time: a long run holds no list of its step times.
class StepTimes {
 public:
  explicit StepTimes(const Options &o) : list_(o.steps) {
    if (!list_.empty()) return;
    t0_ = o.t0;
    h_ = *o.dt;
    tend_ = *o.tend;
    // Rounding slack: a last piece shorter than this is no step of its own.
    // Scaled to the span too, or a step longer than the span would leave no
    // step at all.
    const double slack = 1e-9 * std::min(h_, tend_ - t0_);
    // Whole steps: t0 + k H <= T within the slack (CheckRunTimes bounds k).
    whole_ = static_cast<uint64_t>(std::floor((tend_ - t0_) / h_ + 1e-9));
    while (whole_ > 0 && Whole(whole_) > tend_ + slack) --whole_;
    while (Whole(whole_ + 1) <= tend_ + slack) ++whole_;
    count_ = whole_ + (Whole(whole_) < tend_ - slack ? 1 : 0);
  }

  class Iterator {
   public:
    Iterator(const StepTimes &times, uint64_t k) : times_(&times), k_(k) {}
    double operator*() const { return times_->At(k_); }
    Iterator &operator++() {
      ++k_;
      return *this;
    }
    bool operator!=(const Iterator &other) const { return k_ != other.k_; }

   private:
    const StepTimes *times_;
    uint64_t k_;
  };

  Iterator begin() const { return {*this, 0}; }
  Iterator end() const { return {*this, Size()}; }
  bool empty() const { return Size() == 0; }
  double front() const { return At(0); }
  double back() const { return At(Size() - 1); }

 private:
  uint64_t Size() const { return list_.empty() ? count_ : list_.size(); }
  double Whole(uint64_t k) const { return t0_ + static_cast<double>(k) * h_; }
  // The (k+1)-th host time.
  double At(uint64_t k) const {
    if (!list_.empty()) return list_[k];
    return k < whole_ ? Whole(k + 1) : tend_;
  }

  std::vector<double> list_;
  double t0_ = 0.0, h_ = 0.0, tend_ = 0.0;
  uint64_t whole_ = 0, count_ = 0;
};

// ---------------------------------------------------------------- host objects

// Channel 1 to standard output, channel 2 to the error stream, each line
// prefixed with its channel.
struct PrefixingRedirector {
  ChannelsRedirector base;
  bool atLineStart[3] = {true, true, true};
};

void WriteChannel(ChannelsRedirector *self, int channel, const char *text) {
  auto *r = reinterpret_cast<PrefixingRedirector *>(self);
  if (channel != 1 && channel != 2) channel = 2;
  std::FILE *stream = channel == 1 ? stdout : stderr;
  for (const char *p = text; *p != '\0'; ++p) {
    if (r->atLineStart[channel]) std::fprintf(stream, "%d> ", channel);
    std::fputc(*p, stream);
    r->atLineStart[channel] = *p == '\n';
  }
}

// ---------------------------------------------------------------- the run

class Host {
 public:
  Host(const Options &o, ModelLibrary &lib) : o_(o), lib_(lib) {}

  int Run() {
    if (!CountsFitTheModel()) return 2;
    // A CSV over a file the run reads would be read back as rows, or empty
    // the library or this program under the running process; over a file the
    // run writes, two writers would garble it. Refused before the model is
    // given anything.
    if (o_.dispatchCsv) {
      for (const qorhost::RunFiles &files : FilesOfTheRun()) {
        const std::string refusal = qorhost::CsvRefusal(*o_.dispatchCsv, files);
        if (refusal.empty()) continue;
        std::fprintf(stderr, "qorhost: %s\n", refusal.c_str());
        return 2;
      }
    }
    PrefixingRedirector redirector{{&WriteChannel, nullptr, nullptr}};
    if (o_.redirect) {
      void *entry = lib_._setChannelsRedirector(&redirector.base);
      Report("_setChannelsRedirector", entry != nullptr ? "entry" : "NULL", entry != nullptr);
    }
    // The CSV file is held (opened and locked, its contents not yet changed)
    // before the model is given anything: a run that cannot hold it is
    // refused at once, and one refused later leaves an earlier file as it was.
    std::unique_ptr<qorhost::CsvDispatcher> csv;
    if (o_.dispatchCsv) {
      std::string why;
      csv = qorhost::CsvDispatcher::Open(*o_.dispatchCsv, why);
      if (csv == nullptr) {
        std::fprintf(stderr, "qorhost: %s\n", why.c_str());
        return 2;
      }
      Report("_setProviderHookC", lib_._setProviderHookC(csv->Hook()), 1);
    }
    if (o_.circuit)
      Report("_constructFileNames",
             lib_._constructFileNames(o_.circuit->c_str(), o_.ext ? o_.ext->c_str() : nullptr), 0);

    // A value the model refuses would leave the run on other data than asked
    // for: its message is printed and nothing runs.
    for (const auto &[entry, value] : o_.setDoubles) {
      char name[96];
      std::snprintf(name, sizeof name, "QORSetParam_double %d %.17g", entry, value);
      const int code = lib_.QORSetParam_double(entry, value);
      Report(name, code, 1);
      if (code != 1) {
        char message[640] = "";
        lib_.QORGetErrorMsg(code, message, sizeof message);
        // The text of a refused value (-5) is the parameter file's ("Failed
        // to get parameter value from NAME.data"), which has no part in a
        // value set by the host; the model has printed its reason above.
        if (code == -5)
          std::snprintf(message, sizeof message, "the model does not take %.17g for entry %d",
                        value, entry);
        std::fprintf(stderr, "qorhost: --set-double %d=%.17g refused: %s\n", entry, value,
                     message);
        if (o_.unload) Report("QORSignalModelUnload", lib_.QORSignalModelUnload(), 1);
        return 2;
      }
    }

    const StepTimes times(o_);
    const double finalTime = o_.finalTime ? *o_.finalTime : (times.empty() ? o_.t0 : times.back());
    Report("QORSetFinalTime", lib_.QORSetFinalTime(finalTime), 1);

    double interval = 0.1;
    if (o_.printInterval) interval = *o_.printInterval;
    else if (o_.dt) interval = *o_.dt;
    else if (!times.empty() && times.front() > o_.t0) interval = times.front() - o_.t0;
    const double maxStep = o_.maxStep ? *o_.maxStep : std::fabs(interval);

    if (!o_.optimizedJacobian) {
      lib_.QORDisableOptimizedSolver(1);
      std::printf("QORDisableOptimizedSolver 1\n");
    }
    std::vector<double> inputs(static_cast<size_t>(o_.inputCount) + 1, 0.0);
    std::vector<double> outputs(static_cast<size_t>(o_.outputCount) + 1, 0.0);
    bool lastStarted = false;  // whether the results file is the last run's
    for (int run = 0; run < o_.runs; ++run) {
      if (csv != nullptr) csv->StartUpBegins();
      const int init = lib_.STDSIMInitModel(o_.t0, interval, maxStep, o_.tol, o_.errorType,
                                            o_.outputMode, o_.discPrintout, o_.stats, o_.runType,
                                            o_.cautious, o_.inputCount, o_.outputCount,
                                            inputs.data(), outputs.data());
      Report("STDSIMInitModel", init, 0);
      lastStarted = init == 0;
      // The CSV file is emptied only once a start-up has succeeded.
      if (csv != nullptr) csv->StartUpEnded(init == 0);
      if (init == 0) {
        for (double t : times) {
          const int step = lib_.STDSIMdoAStep2(t, o_.inputCount, o_.outputCount, inputs.data(),
                                               outputs.data());
          char name[64];
          std::snprintf(name, sizeof name, "STDSIMdoAStep2 %.10g", t);
          Report(name, step, 0);
          if (step != 0) break;
        }
      }
      Report("STDSIMTerminate", lib_.STDSIMTerminate(), 0);
    }
    if (o_.unload) Report("QORSignalModelUnload", lib_.QORSignalModelUnload(), 1);
    if (csv != nullptr) {
      std::string why;
      if (!csv->Close(why)) {
        std::fprintf(stderr, "qorhost: %s\n", why.c_str());
        allSucceeded_ = false;
      }
      // The records went to the CSV (the results file keeps its header
      // only): the summary is of the rows written there.
      if (o_.summary) {
        std::fputs(csv->Summary().c_str(), stdout);
        std::fflush(stdout);
        return allSucceeded_ ? 0 : 1;
      }
    }

    // After a failed start the file on disk is an earlier run's, if any.
    if (o_.summary && o_.circuit && !lastStarted)
      std::printf("summary: no results, the start-up failed\n");
    if (o_.summary && o_.circuit && lastStarted) {
      const std::string path = ResultsPath(*o_.circuit, o_.ext);
      // A continuation's file also holds the records it went on from.
      std::fputs((o_.continued ? qorhost::AppendedSummaryOfFile(path, o_.continued->records)
                               : qorhost::ResultsSummaryOfFile(path))
                     .c_str(),
                 stdout);
    }
    std::fflush(stdout);
    return allSucceeded_ ? 0 : 1;
  }

 private:
  // The input and output counts are the model's own, or the run would fail at
  // its first step; asked before anything is allocated for them or written.
  bool CountsFitTheModel() const {
    int inputs = 0, outputs = 0;
    if (lib_.QORGetSizes(&inputs, &outputs, nullptr, nullptr) != 1) {
      std::fprintf(stderr, "qorhost: the model library reports no sizes (QORGetSizes)\n");
      return false;
    }
    const struct {
      const char *option;
      int given, model;
      const char *what;
    } counts[] = {{"--input-count", o_.inputCount, inputs, "inputs"},
                  {"--output-count", o_.outputCount, outputs, "outputs"}};
    for (const auto &c : counts) {
      if (c.given == c.model) continue;
      std::fprintf(stderr, "qorhost: %s %d refused: the model has %d %s\n", c.option, c.given,
                   c.model, c.what);
      return false;
    }
    return true;
  }

  // The files of this run, as the library names them: from --circuit and
  // --ext, or, without --circuit, those of each circuit the library may run
  // in the current folder (the library then has no batch extension either).
  std::vector<qorhost::RunFiles> FilesOfTheRun() const {
    Dl_info loaded{};
    const std::string library =
        dladdr(reinterpret_cast<void *>(lib_.QORGetSizes), &loaded) != 0 &&
                loaded.dli_fname != nullptr
            ? loaded.dli_fname
            : o_.lib;
    if (o_.circuit) return {qorhost::FilesOfTheRun(*o_.circuit, o_.ext, library)};
    std::vector<qorhost::RunFiles> runs;
    for (const std::string &circuit : qorhost::DefaultCircuits(library))
      runs.push_back(qorhost::FilesOfTheRun(circuit, std::nullopt, library));
    return runs;
  }

  void Report(const char *call, int value, int success) {
    std::printf("%s -> %d\n", call, value);
    std::fflush(stdout);
    if (value != success) allSucceeded_ = false;
  }
  void Report(const char *call, const char *value, bool succeeded) {
    std::printf("%s -> %s\n", call, value);
    std::fflush(stdout);
    if (!succeeded) allSucceeded_ = false;
  }

  const Options &o_;
  ModelLibrary &lib_;
  bool allSucceeded_ = true;
};

}  // namespace

int main(int argc, char **argv) {
  const Options options = Parse(argc, argv);
  ModelLibrary lib;
  lib.handle = dlopen(options.lib.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (lib.handle == nullptr) {
    std::fprintf(stderr, "qorhost: cannot load %s: %s\n", options.lib.c_str(), dlerror());
    return 2;
  }
  if (!Resolve(lib)) return 2;
  const int status = Host(options, lib).Run();
  // A library whose model was not unloaded stays loaded until the process ends.
  if (options.unload) dlclose(lib.handle);
  return status;
}
