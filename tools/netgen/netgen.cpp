// netgen: reads a network's .net files, numbers its slots and emits its
// start-up tables, answers queries on the numbering in fixed formats, and
// checks the numbering against stated facts.
//
//   netgen MODE... FILE...
//
// Exit status: 0 success, 1 a failing fact in --check, 2 bad data, a bad
// query or an --emit that would write over a file read (nothing is written
// then).
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "circuit/netlib/net_build.h"
#include "circuit/netlib/net_check.h"
#include "circuit/netlib/net_emit.h"
#include "circuit/netlib/net_error.h"
#include "circuit/netlib/net_eval.h"
#include "circuit/netlib/net_parser.h"
#include "circuit/netlib/net_queries.h"
#include "output_file.h"

namespace {

// One mode from the command line in the order given, with its value, or "" for a mode that takes
// none; --upto is never stored here, it only sets the bound used by --check.
struct Mode {
  std::string name;
  std::string value;
};

// Printed after an unknown mode, after a mode left without its value, and when no mode or no file
// is given.
const char kUsage[] =
    "usage: netgen MODE... FILE...   (netgen --help lists the modes)\n";

// Every mode with its value and what it does: the parser and --help both
// read this table.
struct ModeSpec {
  const char *name;
  const char *value;  // nullptr for a mode without one
  const char *help;
};
// --help lists the modes in this table's order. Names are matched whole, so a form such as
// "--emit=DIR" is an unknown mode.
const ModeSpec kModes[] = {
    {"--emit", "DIR", "write the start-up tables into DIR"},
    {"--sizes", nullptr, "counts of unknowns, variables, parameters, instances"},
    {"--statemap", nullptr, "unknown:variable for every unknown"},
    {"--instances", nullptr, "every instance with its slices of the tables"},
    {"--entries", nullptr, "every parameter-table entry with its owner"},
    {"--call", "\"TYPE K\"", "the variables an instance's call passes (TYPE(macroM) K)"},
    {"--init", "\"TYPE K\"", "the unknowns an instance's initialisation sets"},
    {"--order", "init|eval", "the order of initialisation or of evaluation"},
    {"--column", "N", "what the Jacobian column of unknown N re-evaluates"},
    {"--columns", nullptr, "the same for every unknown"},
    {"--report", nullptr, "wiring: each instance's ports and variables as NAME=k"},
    {"--check", "DIR", "check the numbering against the facts in DIR"},
    {"--upto", "G", "with --check: only instances up to global number G"},
    {"--help", nullptr, "print this help and exit (also -h)"},
};

// Linear search; nullptr for an unknown name, which Run turns into exit status 2.
const ModeSpec *FindMode(const std::string &name) {
  for (const ModeSpec &spec : kModes)
    if (name == spec.name) return &spec;
  return nullptr;
}

void PrintHelp() {
  std::printf(
      "usage: netgen MODE... FILE...\n"
      "Reads a network's .net files (for the steam network src/circuit/network/*.net),\n"
      "numbers its slots and answers each MODE in turn. Exit 0 on success, 1 for a\n"
      "failing fact in --check, 2 for bad data, a bad query, or an --emit whose\n"
      "folder or files would be one of the files read (nothing is written).\n\n"
      "modes:\n");
  for (const ModeSpec &spec : kModes) {
    std::string left = spec.name;
    if (spec.value != nullptr) left += std::string(" ") + spec.value;
    // The name and value are padded to 19 columns. For example, --call plus its value "TYPE K" is
    // 15 characters, so 4 spaces follow before the help text.
    std::printf("  %-19s %s\n", left.c_str(), spec.help);
  }
  std::printf(
      "\nVariable k of --report is value k+1 of a results record (value 0 is the time)\n"
      "and column vk of qorhost --dispatch-csv.\n");
}

// Why an --emit into dir cannot be written, or "": the folder or one of the
// files EmitTables writes there (named in net_emit.h) is a file netgen reads.
std::string EmitRefusal(const qornet::BuiltNetwork &built, const std::string &dir,
                        const std::vector<std::string> &inputs) {
  // The folder itself is an output as well as the four files. Each file name is the network's name
  // with the suffix appended and no separator, so a network named "steam" gives "steamtables.h".
  std::vector<qortools::Output> outputs{{"--emit", dir}};
  for (const char *file : {"tables.h", "tables.cpp", "circuit.h", "circuit.cpp"})
    outputs.push_back({"--emit", (std::filesystem::path(dir) / (built.net->name + file)).string()});
  return qortools::OverwriteRefusal(outputs, inputs);
}

// Reads every argument before touching a file: anything not starting with "--" (except -h) is a
// file, so files and modes may be mixed. Then it builds the network, refuses bad --emit folders,
// and answers the modes in the order given.
int Run(int argc, char **argv) {
  std::vector<Mode> modes;
  std::vector<std::string> files;
  int upto = -1;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.rfind("--", 0) != 0 && arg != "-h") {
      files.push_back(arg);
      continue;
    }
    // Help exits 0 as soon as it is reached, but an unknown mode earlier on the line has already
    // returned 2.
    if (arg == "--help" || arg == "-h") {
      PrintHelp();
      return 0;
    }
    const ModeSpec *spec = FindMode(arg);
    if (spec == nullptr) {
      std::fprintf(stderr, "netgen: unknown mode %s\n%s", arg.c_str(), kUsage);
      return 2;
    }
    Mode mode{arg, ""};
    if (spec->value != nullptr) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "netgen: %s needs a value\n%s", arg.c_str(), kUsage);
        return 2;
      }
      // The next argument is taken whatever it is, so "--emit --sizes" takes "--sizes" as the
      // folder.
      mode.value = argv[++i];
    }
    if (arg == "--upto") {
      const std::string &v = mode.value;
      // At most nine digits keeps std::stoi within int range (999999999), and a sign or an empty
      // value is refused. A later --upto replaces an earlier one.
      if (v.empty() || v.size() > 9 || v.find_first_not_of("0123456789") != std::string::npos) {
        std::fprintf(stderr, "netgen: --upto needs a global number, not \"%s\"\n", v.c_str());
        return 2;
      }
      upto = std::stoi(v);
      continue;
    }
    // The order is checked while parsing, so a bad value exits 2 before any file is read.
    if (arg == "--order" && mode.value != "init" && mode.value != "eval") {
      std::fprintf(stderr, "netgen: unknown order \"%s\" (init or eval)\n", mode.value.c_str());
      return 2;
    }
    modes.push_back(mode);
  }
  // A line with only --upto among its modes has no mode to answer and is refused.
  if (modes.empty() || files.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const qornet::BuiltNetwork built = qornet::BuildNetwork(qornet::ReadNetwork(files));
  std::vector<std::string> inputs = files;
  // The waivers file the network names is also a file read, so --emit may not write over it
  // either.
  if (!built.net->waiversFile.empty()) inputs.push_back(built.net->waiversFile);
  // Every --emit is checked before any mode runs, so a refused later --emit also suppresses the
  // output of the modes before it.
  for (const Mode &mode : modes)
    if (mode.name == "--emit")
      if (const std::string refusal = EmitRefusal(built, mode.value, inputs); !refusal.empty()) {
        std::fprintf(stderr, "netgen: %s\n", refusal.c_str());
        return 2;
      }
  // The evaluation list is derived only for the modes that use it, so the
  // numbering can be queried while the order of a network is still wrong.
  std::optional<qornet::EvalList> evalList;
  auto eval = [&]() -> const qornet::EvalList & {
    if (!evalList) evalList = qornet::BuildEvalList(built);
    return *evalList;
  };
  for (const Mode &mode : modes)
    if (mode.name == "--emit" || mode.name == "--check" || mode.name == "--columns" ||
        mode.name == "--column" || (mode.name == "--order" && mode.value == "eval"))
      eval();  // bad data stops netgen before any output
  // Only --check sets status 1, and modes after a failing --check still run.
  int status = 0;
  for (const Mode &mode : modes) {
    if (mode.name == "--emit") qornet::EmitTables(built, eval(), mode.value);
    else if (mode.name == "--sizes") std::cout << qornet::SizesLine(built) << "\n";
    else if (mode.name == "--statemap") std::cout << qornet::StateMapLine(built) << "\n";
    else if (mode.name == "--instances") std::cout << qornet::InstancesText(built);
    else if (mode.name == "--entries") std::cout << qornet::EntriesText(built);
    else if (mode.name == "--call") std::cout << qornet::CallQuery(built, mode.value) << "\n";
    else if (mode.name == "--init") std::cout << qornet::InitQuery(built, mode.value) << "\n";
    else if (mode.name == "--order" && mode.value == "init") std::cout << qornet::InitOrderText(built);
    else if (mode.name == "--order") std::cout << qornet::EvalOrderText(built, eval());
    else if (mode.name == "--columns") std::cout << qornet::ColumnsText(built, eval());
    else if (mode.name == "--column") {
      // Same nine-digit rule as --upto; the column must also be below numUnknowns. With 12
      // unknowns, "11" is the last column and "12" is refused. The error is thrown only when this
      // mode is reached, so the output of earlier modes is already printed.
      const std::string &v = mode.value;
      if (v.empty() || v.size() > 9 || v.find_first_not_of("0123456789") != std::string::npos ||
          std::stoi(v) >= built.numUnknowns)
        throw qornet::NetQueryError("no column \"" + v + "\"");
      std::cout << qornet::ColumnText(built, eval(), std::stoi(v)) << "\n";
    }
    else if (mode.name == "--report") std::cout << qornet::ReportText(built);
    else if (mode.name == "--check") {
      // upto is -1 when no --upto was given, and the same bound applies to every --check on the
      // line.
      qornet::CheckSummary s = qornet::CheckFacts(built, eval(), mode.value, upto, std::cout);
      if (s.failed > 0 || s.outOfRange > 0) status = 1;
    }
  }
  return status;
}

}  // namespace

// A NetDataError's message is printed as it stands, other errors are prefixed with "netgen: ", and
// any caught exception ends with status 2.
int main(int argc, char **argv) {
  try {
    return Run(argc, argv);
  } catch (const qornet::NetDataError &e) {
    std::fprintf(stderr, "%s\n", e.what());
  } catch (const qornet::NetQueryError &e) {
    std::fprintf(stderr, "netgen: %s\n", e.what());
  } catch (const std::exception &e) {
    std::fprintf(stderr, "netgen: %s\n", e.what());
  }
  return 2;
}
