// Entries of the readers around a model: netgen's network format and the
// validator's fact files, paramgen's parameter source and the results record
// of its steady start, the global-parameter files (XML and legacy), the units
// file, and the co-simulation messages a slave reads from its master.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "circuit/netlib/net_build.h"
#include "circuit/netlib/net_check.h"
#include "circuit/netlib/net_eval.h"
#include "circuit/netlib/net_parser.h"
#include "cosim/cosim.h"
#include "expressions/gp/qorgp.h"
#include "expressions/units/units.h"
#include "param_source.h"
#include "reader_entries_internal.h"
#include "reader_session.h"
#include "steady_start.h"
#include "tables/table_files.h"

namespace qorfuzz {

void FeedNetwork(const std::uint8_t *data, std::size_t size) {
  Run run;
  const std::string path = WriteInput("in.net", data, size);
  run([&] {
    try {
      const qornet::BuiltNetwork built = qornet::BuildNetwork(qornet::ReadNetwork({path}));
      (void)qornet::BuildEvalList(built);
    } catch (const std::exception &) {
      // bad data is refused with an exception naming it
    }
  });
}

namespace {

// A network of two instances linked by one port, whose waivers are read from
// waivers.txt beside it.
constexpr char kFactsNetwork[] =
    "type VOL\n"
    "port p1 twophase H:in M:in V:in? R:in? P:out D:out C:out\n"
    "state p1.P p1.D\nparams - - -\nstores - -\n"
    "init n y:p1.P y:p1.D v:p1.C\n"
    "run n v:p1.P=in d:p1.P v:p1.D=in d:p1.D v:p1.H=in v:p1.M=in\nend\n"
    "type EL\n"
    "port p1 twophase P:in D:in C:in H:out M:out V:out? R:out?\n"
    "params - - -\nstores - -\ninit n\n"
    "run n v:p1.H=out v:p1.M=out v:p1.P=in v:p1.D=in v:p1.C=first\nend\n"
    "network direct_\ninst 0 EL 1\ninst 1 VOL 1\nlink EL 1 p1 VOL 1 p1\n"
    "waivers waivers.txt\n";

// The files the validator reads; the input's first line names one of them.
constexpr std::string_view kFactFiles[] = {
    "sizes.txt", "types.txt", "owners.txt", "init_order.txt", "instance_rows.txt",
    "fixed.txt", "statemap.txt", "numbered.txt", "slots.txt", "calls.txt", "inits.txt",
    "entries.txt", "eval_order.txt", "equation_forms.txt", "columns.txt",
    "column_signatures.txt", "waivers.txt"};

}  // namespace

// The input's first line names a fact file (or the waivers), the rest is
// its text; the validator checks the small network above against it.
void FeedNetworkFacts(const std::uint8_t *data, std::size_t size) {
  Run run;
  const std::string input(reinterpret_cast<const char *>(data), size);
  const std::size_t eol = input.find('\n');
  const std::string name = input.substr(0, eol);
  const std::string text = eol == std::string::npos ? std::string() : input.substr(eol + 1);
  const std::string dir = ScratchDirectory() + "/facts";
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/net.net") << kFactsNetwork;
  for (std::string_view known : kFactFiles)
    if (name == known) std::ofstream(dir + "/" + name, std::ios::binary) << text;
  run([&] {
    try {
      const qornet::BuiltNetwork built = qornet::BuildNetwork(qornet::ReadNetwork({dir + "/net.net"}));
      const qornet::EvalList list = qornet::BuildEvalList(built);
      std::ostringstream report;
      (void)qornet::CheckFacts(built, list, dir, -1, report);
    } catch (const std::exception &) {
    }
  });
}

// The last record of a stabilising run's results file, for a network of
// eight and of no variables.
void FeedSteadyResults(const std::uint8_t *data, std::size_t size) {
  Run run;
  const std::string path = WriteInput("steady.results", data, size);
  for (int variables : {8, 0}) {
    run([&] {
      try {
        (void)qorparam::ReadLastRecord(path, variables);
      } catch (const std::exception &) {
      }
    });
  }
}

void FeedParamSource(const std::uint8_t *data, std::size_t size) {
  Run run;
  const std::string path = WriteInput("in.par", data, size);
  run([&] {
    try {
      (void)qorparam::ReadParamSource({path});
    } catch (const std::exception &) {
    }
  });
}

void FeedGlobalParameters(const std::uint8_t *data, std::size_t size) {
  Run run;
  const std::string dir = ScratchDirectory() + "/gp";
  std::filesystem::create_directories(dir);
  // The XML file alone, then the legacy pair's first file alone.
  for (const char *suffix : {"_.qorgp", "_.gp"}) {
    std::error_code ignored;
    for (const char *other : {"/m_.qorgp", "/m_.gp", "/m_.gp2"})
      std::filesystem::remove(dir + other, ignored);
    (void)WriteInput(std::string("gp/m") + suffix, data, size);
    run([&] {
      QORGP_GPList *list = QORGP_GPList_Create();
      if (list == nullptr) return;
      (void)QORGP_IO_ReadGPs("m", dir.c_str(), "", list);
      unsigned int count = 0;
      (void)QORGP_GPList_GetSize(list, &count);
      for (unsigned int i = 0; i < count; ++i) {
        QORGP_GP *gp = nullptr;
        if (QORGP_GPList_GetAt(list, i, &gp) == 0) (void)QORGP_GP_Destroy(&gp);
      }
      (void)QORGP_GPList_Destroy(&list);
    });
  }
}

void FeedUnitsFile(const std::uint8_t *data, std::size_t size) {
  const std::string path = ScratchDirectory() + "/QOR.units";
  std::string kept;
  {
    std::ifstream in(path, std::ios::binary);
    kept.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  {
    Run run;
    (void)WriteInput("QOR.units", data, size);
    run([] { FreeAllUnitStuff(); });
    run([] {
      double values[2] = {1.0, 2.0};
      (void)ConvertTableValues("bar", "Pa", values, 2, "table");
      (void)ConvertTableValues("degC", "K", values, 2, "axis");
    });
    run([] { FreeAllUnitStuff(); });
  }
  std::ofstream(path, std::ios::binary | std::ios::trunc) << kept;
}

// The slave's side of a link: the master's parameters and one exchange of
// inputs come from the input through a pipe; what the slave sends goes to
// /dev/null. Then the descriptor file as the input, read in the scratch
// directory.
void FeedCosimMessages(const std::uint8_t *data, std::size_t size) {
  Run run;
  int link[2];
  if (pipe(link) != 0) return;
  // A pipe holds at least 4096 bytes: the messages fit without a reader.
  const std::size_t n = std::min<std::size_t>(size, 4096);
  if (n > 0 && write(link[1], data, n) != static_cast<ssize_t>(n)) {
    close(link[0]);
    close(link[1]);
    return;
  }
  close(link[1]);
  const int sink = open("/dev/null", O_WRONLY);
  int fds[2] = {link[0], sink};
  run([&] {
    int nreal = 3, nint = 2, nin = 4, nout = 2, flag = 0;
    double reals[3], inputs[4];
    int ints[2];
    connecDP_(fds, &nreal, reals, &nint, ints, &nin, &nout);
    getinp_(&fds[0], &nin, inputs, &flag);
  });
  close(link[0]);
  if (sink >= 0) close(sink);
  // The descriptor file has a fixed name in the current folder.
  (void)WriteInput("QORfileind", data, size);
  InScratchDirectory here;
  run([] {
    int ends[2] = {-1, -1};
    getfino(ends);
  });
}

}  // namespace qorfuzz
