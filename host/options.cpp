// qorhost's options: one table that both the parser and --help read, and
// the checks of the times and values a run would be refused on after its
// start-up had replaced the results.
#include "options.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>

#include "results_summary.h"
#include "run_files.h"

namespace qorhost {
namespace {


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
#define QOR_HELP_INDENT "\n                             "
    {"--circuit", "PATH",
     "inputs PATH.data .sim .lock, results PATH.results; without it the"
     QOR_HELP_INDENT "library's own circuit NAME in the current folder",
     [](Options &o, const std::string &, const std::string &v) { o.circuit = v; }},
    {"--ext", "EXT",
     "batch extension (also without --circuit): PATH.data.EXT, the"
     QOR_HELP_INDENT "global-parameter files, PATH.results.EXT, .qorperf.EXT, .err.EXT"
     QOR_HELP_INDENT "and .jac<k>.EXT; .sim .lock .la .ssf .state never take it",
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
     [](Options &o, const std::string &a, const std::string &v) { o.runType = ToInt(a, v); }},
    {"--cautious", "C", "1: cautious start, max step the print interval",
     [](Options &o, const std::string &a, const std::string &v) { o.cautious = ToInt(a, v); }},
    {"--input-count", "N", "model inputs handed over each step (0)",
     [](Options &o, const std::string &a, const std::string &v) { o.inputCount = ToInt(a, v); }},
    {"--output-count", "N", "model outputs read back each step (0)",
     [](Options &o, const std::string &a, const std::string &v) {
       o.outputCount = ToInt(a, v);
     }},
    {"--final-time", "TF", "final time told to the model, not before the last host time"
     QOR_HELP_INDENT "(the last host time)",
     [](Options &o, const std::string &a, const std::string &v) { o.finalTime = ToDouble(a, v); }},
#undef QOR_HELP_INDENT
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
      "does not start leaves that file as it was, or removes it when it made it),\n"
      "or a continuation cannot go on from its results file (left as it was).\n"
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
// lie before the start or the last host time.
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
  // Past the final time the integrator writes no records at its print
  // intervals, only at the host steps' ends: a run whose host steps go on
  // beyond it would leave gaps in its results. (A continuation's start lies
  // before its last host time, so a final time not after the file's last
  // time is refused here too.)
  if (o.finalTime && *o.finalTime < LastHostTime(o)) {
    std::snprintf(text, sizeof text, "--final-time %s lies before the last host time %s (%s)",
                  ShortestText(*o.finalTime).c_str(), ShortestText(LastHostTime(o)).c_str(),
                  o.steps.empty() ? "--tend" : "the last of --steps");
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
  const std::string path = ResultsPathOf(*o.circuit, o.ext);
  const OldResults old = ReadOldResultsFile(path);
  using State = OldResults::State;
  if (old.state == State::kMissing) {
    std::printf("qorhost: no results file %s to continue: a new run from %s s\n", path.c_str(),
                ShortestText(o.t0).c_str());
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
                  ShortestText(o.t0).c_str(), ShortestText(old.lastTime).c_str(), path.c_str(),
                  ShortestText(old.lastTime).c_str());
    Usage(text);
  }
  o.t0 = old.lastTime;
  o.continued = old;
  std::printf("qorhost: continuing %s (R = %d) from its last time %s s\n", path.c_str(),
              old.records, ShortestText(old.lastTime).c_str());
  std::fflush(stdout);
}

}  // namespace

Options ParseCommandLine(int argc, char **argv) {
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

}  // namespace qorhost
