// qorhost: loads a model library, drives one or more runs through its host
// exports and prints every call's result as "<export> -> <value>".
//
//   qorhost --lib LIB [--circuit PATH] [--ext EXT] (--tend T --dt H | --steps t1,t2,...)
//           [options]
//
// Every option is in the table of options.cpp, which both the parser and
// --help read.
// Without --circuit the library runs its own circuit in the current folder:
// the host creates the model's record first and learns the circuit's name
// from the library, for --ext, the CSV's checks and --summary.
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
// model's, which QORGetSizes reports, or a final time before the last host
// time), or the model refuses a --set-double value (then nothing runs, and an
// earlier results file stays as it was).
// Exit code 2 also when another run holds the --dispatch-csv file, or when
// that file is one the run reads (its inputs, the model library, this
// program) or writes (results, performance log, error counts, Jacobians),
// under any name or link. That file is changed only once a start-up has
// succeeded: a run refused or failed before leaves an earlier file of the
// same name as it was, and one it created is removed again. It holds whole
// rows whenever the run is stopped.
// A continuation (run-type bit 1) goes on from the last record of the
// circuit's results file, whose time is the host's start: read before the
// model is loaded, it is refused with exit 2 (the file as it was) when it
// cannot be continued, when --t0 names another start, or with --runs above 1.
#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "csv_dispatcher.h"
#include "options.h"
#include "quentorix_.h"
#include "results_summary.h"
#include "run_files.h"
#include "step_times.h"

namespace {

using qorhost::Options;
using qorhost::StepTimes;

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
    if (o_.circuit) circuit_ = o_.circuit;
    else if (!NameTheOwnCircuit()) return Refused();
    // A CSV over a file the run reads would be read back as rows, or empty
    // the library or this program under the running process; over a file the
    // run writes, two writers would garble it. Refused before the model is
    // given anything but its record.
    if (o_.dispatchCsv) {
      for (const qorhost::RunFiles &files : FilesOfTheRun()) {
        const std::string refusal = qorhost::CsvRefusal(*o_.dispatchCsv, files);
        if (refusal.empty()) continue;
        std::fprintf(stderr, "qorhost: %s\n", refusal.c_str());
        return Refused();
      }
    }
    PrefixingRedirector redirector{{&WriteChannel, nullptr, nullptr}};
    if (o_.redirect) {
      void *entry = lib_._setChannelsRedirector(&redirector.base);
      Report("_setChannelsRedirector", entry != nullptr ? "entry" : "NULL", entry != nullptr);
      recordMade_ = true;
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
        return Refused();
      }
      Report("_setProviderHookC", lib_._setProviderHookC(csv->Hook()), 1);
    }
    if (o_.circuit) NameTheRunFiles(*o_.circuit);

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
        return Refused();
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
    if (o_.summary && !lastStarted)
      std::printf("summary: no results, the start-up failed\n");
    else if (o_.summary && !circuit_)
      std::printf("summary: no results file to read: the model library does not name its "
                  "circuit (give --circuit)\n");
    else if (o_.summary) {
      const std::string path = qorhost::ResultsPathOf(*circuit_, o_.ext);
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

  // Without --circuit the library runs its own circuit in the current
  // folder, under the names it gave its record. The record is created first,
  // before anything else, by the creating export that changes nothing else:
  // _constructFileNames without a name keeps the library's own names. The
  // library names its circuit only in the text of a parameter file that
  // cannot be opened, which holds the parameter file's name; with --ext the
  // circuit's names are rebuilt with the batch extension. A library whose
  // text has another shape runs unnamed: refused with --ext, which could not
  // be applied. False when refused.
  bool NameTheOwnCircuit() {
    Report("_constructFileNames", lib_._constructFileNames(nullptr, nullptr), 0);
    recordMade_ = true;
    char text[640] = "";
    lib_.QORGetErrorMsg(-1, text, sizeof text);
    circuit_ = qorhost::CircuitOfUnopenedDataText(text);
    if (!o_.ext) return true;
    if (!circuit_) {
      std::fprintf(stderr,
                   "qorhost: --ext %s refused: the model library does not name its own "
                   "circuit, whose files would take the extension; give --circuit\n",
                   o_.ext->c_str());
      return false;
    }
    NameTheRunFiles(*circuit_);
    return true;
  }

  // The run files after `circuit`, with --ext's batch extension.
  void NameTheRunFiles(const std::string &circuit) {
    Report("_constructFileNames",
           lib_._constructFileNames(circuit.c_str(), o_.ext ? o_.ext->c_str() : nullptr), 0);
    recordMade_ = true;
  }

  // A run refused once the model's record may exist: the record goes with
  // the unload, as at a run's end. Exit code 2.
  int Refused() {
    if (recordMade_ && o_.unload) Report("QORSignalModelUnload", lib_.QORSignalModelUnload(), 1);
    return 2;
  }

  // The files of this run, as the library names them: from the circuit
  // (--circuit or the library's own) and --ext, or, when the library does
  // not name its own, those of each circuit it may run in the current folder
  // (without a batch extension, which is then refused).
  std::vector<qorhost::RunFiles> FilesOfTheRun() const {
    Dl_info loaded{};
    const std::string library =
        dladdr(reinterpret_cast<void *>(lib_.QORGetSizes), &loaded) != 0 &&
                loaded.dli_fname != nullptr
            ? loaded.dli_fname
            : o_.lib;
    if (circuit_) return {qorhost::FilesOfTheRun(*circuit_, o_.ext, library)};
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
  // The circuit the run files are named after: --circuit, or the library's
  // own when it names it.
  std::optional<std::string> circuit_;
  bool recordMade_ = false;  // whether this process created the model's record
};

}  // namespace

int main(int argc, char **argv) {
  const Options options = qorhost::ParseCommandLine(argc, argv);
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
