// paramgen: writes a network's parameter file (one value per parameter-table
// entry, in table order) and its run-settings file from the readable parameter
// source, and lists the table with names, units and values.
//
//   paramgen [--data FILE] [--sim FILE] [--list] [--overrides] FILE...
//   paramgen --steady-from RESULTS --steady-out FILE FILE...
//
// --steady-from writes the steady start of a stabilising run's results file
// (its last record) as "steady" blocks of the parameter source into
// --steady-out; the next regeneration takes them, and says on the error
// stream how many values of the source the steady blocks override.
// --overrides lists those values one by one, with where both are written.
//
// Files ending in ".net" are the network (types and instances), every other
// file is parameter source. An output that is one of the files read is
// refused (--steady-out may replace a file of steady blocks alone). Exit
// status: 0 success, 2 bad data or usage (nothing is written then).
#include <cstdio>
#include <iostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "circuit/netlib/net_build.h"
#include "circuit/netlib/net_error.h"
#include "circuit/netlib/net_parser.h"
#include "output_file.h"
#include "param_source.h"
#include "param_table.h"
#include "steady_start.h"

namespace {

const char kUsage[] =
    "usage: paramgen [--data FILE] [--sim FILE] [--list] [--overrides] FILE...\n"
    "       paramgen --steady-from RESULTS --steady-out FILE FILE...\n"
    "       paramgen --help lists every option\n";

// Every option with its value and what it does: the parser and --help both
// read this table.
struct OptionSpec {
  const char *name;
  const char *value;  // nullptr for a flag
  const char *help;
};
const OptionSpec kOptions[] = {
    {"--data", "FILE", "write the parameter file (one value per table entry)"},
    {"--sim", "FILE", "write the run-settings file from the source's sim block"},
    {"--list", nullptr, "print every entry: number kind TYPE K name unit value"},
    {"--overrides", nullptr, "print every value a steady block overrides, with both places"},
    {"--steady-from", "RESULTS", "read the last record of a stabilising run's results"},
    {"--steady-out", "FILE", "write its steady blocks into FILE (with --steady-from)"},
    {"--help", nullptr, "print this help and exit (also -h)"},
};

const OptionSpec *FindOption(const std::string &name) {
  for (const OptionSpec &spec : kOptions)
    if (name == spec.name) return &spec;
  return nullptr;
}

void PrintHelp() {
  std::printf(
      "usage: paramgen [--data FILE] [--sim FILE] [--list] [--overrides] FILE...\n"
      "       paramgen --steady-from RESULTS --steady-out FILE FILE...\n"
      "FILE... are the network's .net files (src/circuit/network/*.net for the steam\n"
      "network) and its parameter source, every other file (params/*.par); both are\n"
      "needed. With --data, one line on stderr says how many values of the source\n"
      "the steady blocks override; --overrides lists them.\n"
      "No output may be one of the files read; --steady-out may replace a file that\n"
      "holds steady blocks alone.\n"
      "Exit 0 on success, 2 for bad data or usage (nothing is written then).\n\n"
      "options:\n");
  for (const OptionSpec &spec : kOptions) {
    std::string left = spec.name;
    if (spec.value != nullptr) left += std::string(" ") + spec.value;
    std::printf("  %-21s %s\n", left.c_str(), spec.help);
  }
}

bool EndsWith(const std::string &s, const std::string &tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The parameter files holding a block other than a steady one. --steady-out
// rewrites the steady start in place (the example README regenerates
// params/steady.par from a source that includes it), so a file of steady
// blocks alone may be its output; one of these never.
std::vector<std::string> FilesBeyondSteady(const qorparam::ParamSource &source,
                                           const std::vector<std::string> &paramFiles) {
  std::set<std::string> holding;
  for (const auto &block : source.types) holding.insert(block.pos.file);
  for (const auto &block : source.roles) holding.insert(block.pos.file);
  for (const auto &block : source.instances) holding.insert(block.pos.file);
  if (source.sim.present) holding.insert(source.sim.pos.file);
  std::vector<std::string> files;
  for (const std::string &file : paramFiles)
    if (holding.count(file) != 0) files.push_back(file);
  return files;
}

int Run(int argc, char **argv) {
  std::string dataPath, simPath, steadyFrom, steadyOut;
  bool list = false, overrides = false;
  std::vector<std::string> netFiles, paramFiles;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i] == std::string("-h") ? "--help" : argv[i];
    if (arg.rfind("--", 0) != 0) {
      (EndsWith(arg, ".net") ? netFiles : paramFiles).push_back(arg);
      continue;
    }
    const OptionSpec *spec = FindOption(arg);
    if (spec == nullptr) {
      std::fprintf(stderr, "paramgen: unknown option %s\n%s", arg.c_str(), kUsage);
      return 2;
    }
    if (arg == "--help") {
      PrintHelp();
      return 0;
    }
    if (spec->value == nullptr) {
      (arg == "--list" ? list : overrides) = true;
      continue;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "paramgen: %s needs a file\n%s", arg.c_str(), kUsage);
      return 2;
    }
    (arg == "--data"          ? dataPath
     : arg == "--sim"         ? simPath
     : arg == "--steady-from" ? steadyFrom
                              : steadyOut) = argv[++i];
  }
  const bool steady = !steadyFrom.empty() || !steadyOut.empty();
  if (netFiles.empty() || paramFiles.empty() ||
      (steady ? steadyFrom.empty() || steadyOut.empty() || !dataPath.empty() || !simPath.empty() ||
                    list || overrides
              : dataPath.empty() && simPath.empty() && !list && !overrides)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const qorparam::ParamTable table =
      qorparam::ResolveParams(qornet::BuildNetwork(qornet::ReadNetwork(netFiles)),
                              qorparam::ReadParamSource(paramFiles));
  const qornet::BuiltNetwork &built = *table.net;
  const qorparam::ParamSource &source = *table.source;

  std::vector<qortools::Output> outputs;
  std::vector<std::string> inputs = netFiles;
  if (steady) {
    outputs.push_back({"--steady-out", steadyOut});
    inputs.push_back(steadyFrom);
    for (const std::string &file : FilesBeyondSteady(source, paramFiles)) inputs.push_back(file);
  } else {
    if (!dataPath.empty()) outputs.push_back({"--data", dataPath});
    if (!simPath.empty()) outputs.push_back({"--sim", simPath});
    inputs.insert(inputs.end(), paramFiles.begin(), paramFiles.end());
  }
  if (const std::string refusal = qortools::OverwriteRefusal(outputs, inputs); !refusal.empty()) {
    std::fprintf(stderr, "paramgen: %s\n", refusal.c_str());
    return 2;
  }

  if (steady) {
    const qorparam::ResultsRecord last = qorparam::ReadLastRecord(steadyFrom, built.numVariables);
    const std::string name = steadyFrom.substr(steadyFrom.find_last_of('/') + 1);
    std::vector<std::string> notes;
    qortools::WriteWhole(steadyOut, qorparam::SteadyText(table, last, name, &notes));
    for (const std::string &note : notes) std::fprintf(stderr, "paramgen: %s\n", note.c_str());
    return 0;
  }

  // An edit of a value that a steady block overrides changes nothing in the
  // parameter file. A committed steady start overrides hundreds of values,
  // and a list of them all would bury the one a user has just edited: the
  // notice counts them and names the option that lists them.
  const std::vector<std::string> overridden = qorparam::SteadyOverrides(table);
  if (!dataPath.empty() && !overrides && !overridden.empty())
    std::fprintf(stderr,
                 "paramgen: the steady blocks override %zu value%s of the source (an edit of one "
                 "changes nothing while its steady block stands); --overrides lists them\n",
                 overridden.size(), overridden.size() == 1 ? "" : "s");

  // Everything is derived before anything is written.
  const std::string data = qorparam::DataText(table);
  std::string sim;
  if (!simPath.empty()) {
    if (!source.sim.present) throw std::runtime_error("the parameter source has no \"sim\" block");
    qorparam::CheckRunSettings(source.sim);
    sim = qorparam::SimText(source.sim);
  }
  if (!dataPath.empty()) qortools::WriteWhole(dataPath, data);
  if (!simPath.empty()) qortools::WriteWhole(simPath, sim);
  if (list) std::cout << qorparam::ListText(table);
  if (overrides)
    for (const std::string &line : overridden) std::cout << line << "\n";
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  try {
    return Run(argc, argv);
  } catch (const qornet::NetDataError &e) {
    std::fprintf(stderr, "%s\n", e.what());
  } catch (const std::exception &e) {
    std::fprintf(stderr, "paramgen: %s\n", e.what());
  }
  return 2;
}
