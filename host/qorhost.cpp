// qorhost: loads a model library, drives one or more runs through its host
// exports and prints every call's result as "<export> -> <value>".
//
//   qorhost --lib LIB [--circuit PATH] [--ext EXT] (--tend T --dt H | --steps t1,t2,...)
//           [--t0 T0] [--print-interval P] [--max-step H] [--tol TOL] [--error-type E]
//           [--output-mode M] [--disc-printout D] [--stats S] [--runtype R] [--cautious C]
//           [--input-count N] [--output-count N] [--final-time TF] [--dispatch-csv FILE]
//           [--redirect] [--runs N] [--no-unload] [--no-optimized-jacobian] [--summary]
//           [--set-double INDEX=VALUE]...
//
// --no-optimized-jacobian switches the per-column Jacobian off for the whole
// process (QORDisableOptimizedSolver(1) before the first start): every
// Jacobian column is then a full residual.
// --set-double sets a real parameter-table entry before the first start-up;
// the library keeps a host-set value for every later run of the load.
//
// Exit code: 0 when every call returned its success value, 1 otherwise, 2 when
// the library cannot be loaded or lacks an export, or the command line is wrong.
#include <dlfcn.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "quentorix_.h"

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
};

[[noreturn]] void Usage(const std::string &why) {
  std::fprintf(stderr, "qorhost: %s\n", why.c_str());
  std::fprintf(stderr,
               "usage: qorhost --lib LIB [--circuit PATH] [--ext EXT] (--tend T --dt H | --steps "
               "t1,t2,...) [options]\n");
  std::exit(2);
}

double ToDouble(const std::string &option, const std::string &text) {
  char *end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0') Usage(option + " expects a number, not '" + text + "'");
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
  return {ToInt(option, text.substr(0, eq)), ToDouble(option, text.substr(eq + 1))};
}

Options Parse(int argc, char **argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage(a + " needs a value");
      return argv[++i];
    };
    if (a == "--lib") o.lib = value();
    else if (a == "--circuit") o.circuit = value();
    else if (a == "--ext") o.ext = value();
    else if (a == "--t0") o.t0 = ToDouble(a, value());
    else if (a == "--print-interval") o.printInterval = ToDouble(a, value());
    else if (a == "--max-step") o.maxStep = ToDouble(a, value());
    else if (a == "--tol") o.tol = ToDouble(a, value());
    else if (a == "--error-type") o.errorType = ToInt(a, value());
    else if (a == "--output-mode") o.outputMode = ToInt(a, value());
    else if (a == "--disc-printout") o.discPrintout = ToInt(a, value());
    else if (a == "--stats") o.stats = ToInt(a, value());
    else if (a == "--runtype") o.runType = ToInt(a, value());
    else if (a == "--cautious") o.cautious = ToInt(a, value());
    else if (a == "--input-count") o.inputCount = ToInt(a, value());
    else if (a == "--output-count") o.outputCount = ToInt(a, value());
    else if (a == "--tend") o.tend = ToDouble(a, value());
    else if (a == "--dt") o.dt = ToDouble(a, value());
    else if (a == "--steps") {
      std::stringstream list(value());
      std::string item;
      while (std::getline(list, item, ',')) o.steps.push_back(ToDouble(a, item));
    } else if (a == "--final-time") o.finalTime = ToDouble(a, value());
    else if (a == "--dispatch-csv") o.dispatchCsv = value();
    else if (a == "--redirect") o.redirect = true;
    else if (a == "--runs") o.runs = ToInt(a, value());
    else if (a == "--no-unload") o.unload = false;
    else if (a == "--no-optimized-jacobian") o.optimizedJacobian = false;
    else if (a == "--summary") o.summary = true;
    else if (a == "--set-double") o.setDoubles.push_back(ToEntryValue(a, value()));
    else Usage("unknown option " + a);
  }
  if (o.lib.empty()) Usage("--lib is required");
  if (o.inputCount < 0 || o.outputCount < 0) Usage("counts cannot be negative");
  if (o.runs < 1) Usage("--runs must be at least 1");
  if (o.steps.empty() == !(o.tend && o.dt)) Usage("give either --tend and --dt, or --steps");
  if (o.dt && !(*o.dt > 0.0)) Usage("--dt must be positive");
  return o;
}

// Host times: t0 + k H up to T (computed, not summed), or the given list.
std::vector<double> HostTimes(const Options &o) {
  if (!o.steps.empty()) return o.steps;
  std::vector<double> times;
  const double h = *o.dt;
  const double slack = 1e-9 * h;
  for (long k = 1;; ++k) {
    const double t = o.t0 + static_cast<double>(k) * h;
    if (t > *o.tend + slack) break;
    times.push_back(t);
  }
  return times;
}

// ---------------------------------------------------------------- host objects

// Writes each record as one CSV line.
struct CsvDispatcher {
  ResultsDispatcher base;  // first: the library sees only this part
  std::FILE *file;
};

void WriteCsv(ResultsDispatcher *self, const double *values, int count) {
  auto *d = reinterpret_cast<CsvDispatcher *>(self);
  for (int i = 0; i < count; ++i) std::fprintf(d->file, i == 0 ? "%.17g" : ",%.17g", values[i]);
  std::fputc('\n', d->file);
}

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

// ---------------------------------------------------------------- results summary

// Reads R, N and the first and last record times straight from the file.
void PrintSummary(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  int32_t header[2] = {0, 0};
  if (!in.read(reinterpret_cast<char *>(header), sizeof header)) {
    std::printf("summary: cannot read %s\n", path.c_str());
    return;
  }
  const int32_t records = header[0], n = header[1];
  const int64_t saved = n < 0 ? -static_cast<int64_t>(n) : n;
  const int64_t headerBytes = 8 + (n < 0 ? 4 * saved : 0);
  const int64_t recordBytes = 8 * (1 + saved);
  std::printf("summary: R = %d, N = %d", records, n);
  if (records > 0) {
    double first = 0.0, last = 0.0;
    in.seekg(headerBytes);
    in.read(reinterpret_cast<char *>(&first), sizeof first);
    in.seekg(headerBytes + (records - 1) * recordBytes);
    in.read(reinterpret_cast<char *>(&last), sizeof last);
    if (in)
      std::printf(", first t = %.10g, last t = %.10g", first, last);
    else
      std::printf(", records cut short");
  }
  std::printf("\n");
}

// ---------------------------------------------------------------- the run

class Host {
 public:
  Host(const Options &o, ModelLibrary &lib) : o_(o), lib_(lib) {}

  int Run() {
    CsvDispatcher csv{{&WriteCsv}, nullptr};
    PrefixingRedirector redirector{{&WriteChannel, nullptr, nullptr}};
    if (o_.redirect) {
      void *entry = lib_._setChannelsRedirector(&redirector.base);
      Report("_setChannelsRedirector", entry != nullptr ? "entry" : "NULL", entry != nullptr);
    }
    if (o_.dispatchCsv) {
      csv.file = std::fopen(o_.dispatchCsv->c_str(), "w");
      if (csv.file == nullptr) {
        std::fprintf(stderr, "qorhost: cannot write %s\n", o_.dispatchCsv->c_str());
        return 2;
      }
      Report("_setProviderHookC", lib_._setProviderHookC(&csv.base), 1);
    }
    if (o_.circuit)
      Report("_constructFileNames",
             lib_._constructFileNames(o_.circuit->c_str(), o_.ext ? o_.ext->c_str() : nullptr), 0);

    for (const auto &[entry, value] : o_.setDoubles) {
      char name[96];
      std::snprintf(name, sizeof name, "QORSetParam_double %d %.17g", entry, value);
      Report(name, lib_.QORSetParam_double(entry, value), 1);
    }

    const std::vector<double> times = HostTimes(o_);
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
    for (int run = 0; run < o_.runs; ++run) {
      const int init = lib_.STDSIMInitModel(o_.t0, interval, maxStep, o_.tol, o_.errorType,
                                            o_.outputMode, o_.discPrintout, o_.stats, o_.runType,
                                            o_.cautious, o_.inputCount, o_.outputCount,
                                            inputs.data(), outputs.data());
      Report("STDSIMInitModel", init, 0);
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
    if (csv.file != nullptr) std::fclose(csv.file);

    if (o_.summary && o_.circuit) {
      std::string path = *o_.circuit + ".results";
      if (o_.ext && !o_.ext->empty()) path += "." + *o_.ext;
      PrintSummary(path);
    }
    std::fflush(stdout);
    return allSucceeded_ ? 0 : 1;
  }

 private:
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
