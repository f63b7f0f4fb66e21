// netgen: reads a network's .net files, numbers its slots and emits its
// start-up tables, answers queries on the numbering in fixed formats, and
// checks the numbering against stated facts.
//
//   netgen MODE... FILE...
//
// Exit status: 0 success, 1 a failing fact in --check, 2 bad data or a bad
// query (nothing is written then).
#include <cstdio>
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

namespace {

struct Mode {
  std::string name;
  std::string value;
};

const char kUsage[] =
    "usage: netgen MODE... FILE...\n"
    "modes: --emit DIR | --sizes | --statemap | --instances | --entries |\n"
    "       --call \"TYPE K\" | --call \"TYPE(macroM) K\" | --init \"TYPE K\" |\n"
    "       --order init | --order eval | --column N | --columns | --report |\n"
    "       --check DIR [--upto G]\n";

bool TakesValue(const std::string &mode) {
  return mode == "--emit" || mode == "--call" || mode == "--init" || mode == "--order" ||
         mode == "--check" || mode == "--upto" || mode == "--column";
}

int Run(int argc, char **argv) {
  std::vector<Mode> modes;
  std::vector<std::string> files;
  int upto = -1;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.rfind("--", 0) != 0) {
      files.push_back(arg);
      continue;
    }
    Mode mode{arg, ""};
    if (TakesValue(arg)) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "netgen: %s needs a value\n%s", arg.c_str(), kUsage);
        return 2;
      }
      mode.value = argv[++i];
    } else if (arg != "--sizes" && arg != "--statemap" && arg != "--instances" &&
               arg != "--entries" && arg != "--report" && arg != "--columns") {
      std::fprintf(stderr, "netgen: unknown mode %s\n%s", arg.c_str(), kUsage);
      return 2;
    }
    if (arg == "--upto") {
      const std::string &v = mode.value;
      if (v.empty() || v.size() > 9 || v.find_first_not_of("0123456789") != std::string::npos) {
        std::fprintf(stderr, "netgen: --upto needs a global number, not \"%s\"\n", v.c_str());
        return 2;
      }
      upto = std::stoi(v);
      continue;
    }
    if (arg == "--order" && mode.value != "init" && mode.value != "eval") {
      std::fprintf(stderr, "netgen: unknown order \"%s\" (init or eval)\n", mode.value.c_str());
      return 2;
    }
    modes.push_back(mode);
  }
  if (modes.empty() || files.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  qornet::Network net = qornet::ReadNetwork(files);
  qornet::BuiltNetwork built = qornet::BuildNetwork(net);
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
      const std::string &v = mode.value;
      if (v.empty() || v.size() > 9 || v.find_first_not_of("0123456789") != std::string::npos ||
          std::stoi(v) >= built.numUnknowns)
        throw qornet::NetQueryError("no column \"" + v + "\"");
      std::cout << qornet::ColumnText(built, eval(), std::stoi(v)) << "\n";
    }
    else if (mode.name == "--report") std::cout << qornet::ReportText(built);
    else if (mode.name == "--check") {
      qornet::CheckSummary s = qornet::CheckFacts(built, eval(), mode.value, upto, std::cout);
      if (s.failed > 0 || s.outOfRange > 0) status = 1;
    }
  }
  return status;
}

}  // namespace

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
