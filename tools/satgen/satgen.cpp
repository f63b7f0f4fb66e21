// satgen: generates a compiled saturation table of the two-phase library from
// the library's own equation of state, and writes it as a source file.
//
//   satgen helmholtz <rank> <output.cpp>
//
// Run by hand (see README.md); the tests check the committed tables.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "pure_fluid_table.h"
#include "runtime/qorutils.h"
#include "table_source.h"
#include "tpf/eos/tpf_sat_tables.h"
#include "tpf/property_columns.h"
#include "tpf/registry.h"

namespace {

// Rows printed in a table's published description: kept verbatim, and the
// generation starts from the last of them.
struct QuotedRows {
  int rank;
  std::vector<satgen::HelmholtzRow> rows;
};
const QuotedRows kHelmholtzQuoted[] = {
    {0,
     {{273.5, 629.457360719, 629.457360719, 0.00100061550786, 200.421624767},
      {274.0, 652.686404781, 652.686404781, 0.0010005745329, 193.639147969}}},
};

std::vector<satgen::HelmholtzRow> QuotedFor(int rank) {
  for (const QuotedRows &q : kHelmholtzQuoted)
    if (q.rank == rank) return q.rows;
  return {};
}

// The built-in property slot whose equation of state is this Helmholtz rank.
std::optional<int> SlotOfHelmholtzRank(const TpfPropertyTable &table, int rank) {
  for (int slot = 0; slot < TPF_FIRST_USER_SLOT; ++slot) {
    const TpfModelPair &eos = tpf::EosModel(table, slot);
    if (eos.code == tpf::code::kEosHelmholtz && eos.rank == rank) return slot;
  }
  return std::nullopt;
}

// A model instance with the two-phase library started, as a fluid-properties
// initialisation leaves it; released when the generator ends.
class LibraryRun {
 public:
  LibraryRun() {
    system_ = SetGlobalSystem(InitGlobalSystem(1, 2, 2, 0));
    system_->slots.exit = &ModelQorExit;
  }
  ~LibraryRun() {
    (void)qor::GuardStatus("QorCallAtEnd", [] { return QorCallAtEnd(0); });
    QorSignalModelUnload();
    DeleteGlobalSystem(system_);
    SetGlobalSystem(nullptr);
  }
  LibraryRun(const LibraryRun &) = delete;
  LibraryRun &operator=(const LibraryRun &) = delete;

 private:
  GlobalSystem *system_;
};

int Fail(const std::string &message) {
  std::fprintf(stderr, "satgen: %s\n", message.c_str());
  return 1;
}

int GenerateHelmholtz(int rank, const std::string &output) {
  using namespace tpf::sat;
  if (rank < 0 || rank >= kHelmholtzTableRanks)
    return Fail("Helmholtz ranks with tables are 0 to " + std::to_string(kHelmholtzTableRanks - 1));
  const HelmholtzHome &home = kHelmholtzHomes[rank];
  LibraryRun run;
  std::vector<satgen::HelmholtzRow> rows;
  satgen::GenerationReport report;
  int slot = -1;
  std::string refusal;  // why the rank cannot be generated, when it cannot
  const int status = qor::GuardStatus("satgen", [&] {
    int unused = 0;
    tpf_props_init_(&unused);
    const TpfPropertyTable &table = *tpf_get_first_props_();
    const std::optional<int> found = SlotOfHelmholtzRank(table, rank);
    if (!found) {
      refusal = "no built-in slot uses Helmholtz rank " + std::to_string(rank);
      return 0;
    }
    slot = *found;
    if (tpf::ComponentCount(table, slot) > 1) {
      refusal = "Helmholtz rank " + std::to_string(rank) +
                " is a blend: its rows hold bubble and dew pressures, not equal-area states";
      return 0;
    }
    // The catalogue's triple-point liquid density starts the liquid branch.
    const double liquidGuess =
        tpf::TriplePoint(table, slot).rho * tpf::MolarMassEos(table, slot);
    const satgen::HelmholtzRank eos(rank, slot);
    const std::vector<satgen::HelmholtzRow> quoted = QuotedFor(rank);
    rows = satgen::PureFluidRows(eos, home.grid, quoted, liquidGuess, report);
    return 0;
  });
  if (status != 0) return Fail("the library stopped with status " + std::to_string(status));
  if (!refusal.empty()) return Fail(refusal);
  if (rows.empty()) return Fail("no first saturation state found from the equation");

  const satgen::TableDescription description{
      home.table,
      "Saturation states of Helmholtz rank " + std::to_string(rank) + " (property slot " +
          std::to_string(slot) + ") on the grid of its home,\nfrom the rank's own residual " +
          "Helmholtz function by the equal-area rule.",
      "build/satgen helmholtz " + std::to_string(rank) + " " + output};
  std::ofstream file(output, std::ios::binary);
  file << satgen::HelmholtzTableSource(description, rows);
  if (!file.flush()) return Fail("cannot write " + output);

  std::fprintf(stderr,
               "%s: %zu rows, %d refined, at most %d passes; %d used every pass",
               home.table, rows.size(), report.refinedRows, report.mostPasses,
               report.unconvergedRows);
  if (report.unconvergedRows > 0)
    std::fprintf(stderr, " from %g K", report.firstUnconvergedT);
  std::fprintf(stderr, ";\nlargest relative error: phase pressures %.3g, equal areas %.3g",
               report.worstPressure, report.worstArea);
  if (report.firstRowGap >= 0)
    std::fprintf(stderr, "; last quoted row against the equation alone %.3g",
                 report.firstRowGap);
  std::fprintf(stderr, "\n");
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 4 || std::string(argv[1]) != "helmholtz") {
    std::fprintf(stderr, "usage: satgen helmholtz <rank> <output.cpp>\n");
    return 2;
  }
  char *end = nullptr;
  const long rank = std::strtol(argv[2], &end, 10);
  if (end == argv[2] || *end != '\0') return Fail(std::string("not a rank: ") + argv[2]);
  return GenerateHelmholtz(static_cast<int>(rank), argv[3]);
}
