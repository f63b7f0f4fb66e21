// satgen: generates a compiled saturation table of the two-phase library from
// the library's own equation of state, and writes it as a source file.
//
//   satgen helmholtz <rank> <output.cpp>
//   satgen peng-robinson <rank> <output.cpp>
//   satgen mbwr <rank> <output.cpp>
//
// Run by hand (see README.md); the tests check the committed tables.
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "blend_table.h"
#include "output_file.h"
#include "pure_fluid_table.h"
#include "refined_table.h"
#include "runtime/messages.h"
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
    // R410A at 200 K: bubble and dew pressures only (its volumes come from the equation).
    {7, {{200.0, 29160.3353748, 29009.7815916, 0, 0}}},
};

// Peng-Robinson rank 0 (Halon 1301): its first two rows and its last.
const satgen::QuotedSaturationRow kHalonQuoted[] = {
    {0, {0.935099343532, 0.00042655279444, 6299.48495205}},
    {1, {1.04835004178, 0.000426745946159, 5645.59394516}},
    {467, {3884231.55929, 0.00126019466743, 0.00181486430665}},
};

std::span<const satgen::QuotedSaturationRow> PengRobinsonQuotedFor(int rank) {
  if (rank == 0) return kHalonQuoted;
  return {};
}

// MBWR rank 0 (parahydrogen): its first row, 13.8 K.
const satgen::QuotedSaturationRow kParahydrogenQuoted[] = {
    {0, {7037.34398887, 0.012980667202, 7.95716457231}},
};

std::span<const satgen::QuotedSaturationRow> MbwrQuotedFor(int rank) {
  if (rank == 0) return kParahydrogenQuoted;
  return {};
}

std::vector<satgen::HelmholtzRow> QuotedFor(int rank) {
  for (const QuotedRows &q : kHelmholtzQuoted)
    if (q.rank == rank) return q.rows;
  return {};
}

// The built-in property slot whose equation of state is this rank of an engine.
std::optional<int> SlotOfRank(const TpfPropertyTable &table, int code, int rank) {
  for (int slot = 0; slot < TPF_FIRST_USER_SLOT; ++slot) {
    const TpfModelPair &eos = tpf::EosModel(table, slot);
    if (eos.code == code && eos.rank == rank) return slot;
  }
  return std::nullopt;
}

// A model instance with the two-phase library started, as a fluid-properties
// initialisation leaves it; released when the generator ends. Standard
// output carries nothing but what satgen itself prints: the instance's own
// announcement ("Instantiating a system with 2 unknowns.") tells the caller
// nothing and is dropped, and any other text the library prints on standard
// output goes to the error stream with its messages.
class LibraryRun {
 public:
  LibraryRun() : print_(qorGetInstalledFprintf()) {
    qorInstallFprintf(&DropStandardOutput);
    system_ = SetGlobalSystem(InitGlobalSystem(1, 2, 2, 0));
    qorInstallFprintf(&ToErrorStream);
    system_->slots.exit = &ModelQorExit;
  }
  ~LibraryRun() {
    (void)qor::GuardStatus("QorCallAtEnd", [] { return QorCallAtEnd(0); });
    QorSignalModelUnload();
    DeleteGlobalSystem(system_);
    SetGlobalSystem(nullptr);
    qorInstallFprintf(print_);
  }
  LibraryRun(const LibraryRun &) = delete;
  LibraryRun &operator=(const LibraryRun &) = delete;

 private:
  static int DropStandardOutput(FILE *stream, const char *format, va_list arguments) {
    return stream == stdout ? 0 : std::vfprintf(stream, format, arguments);
  }
  static int ToErrorStream(FILE *stream, const char *format, va_list arguments) {
    return std::vfprintf(stream == stdout ? stderr : stream, format, arguments);
  }

  QorPrintFunction print_;
  GlobalSystem *system_;
};

int Fail(const std::string &message) {
  std::fprintf(stderr, "satgen: %s\n", message.c_str());
  return 1;
}

// What the library part of a generation left: 0 when its rows may be written,
// else the failure's status after its message.
int Outcome(int status, const std::string &refusal, bool haveRows) {
  if (status != 0) return Fail("the library stopped with status " + std::to_string(status));
  if (!refusal.empty()) return Fail(refusal);
  if (!haveRows) return Fail("no first saturation state found from the equation");
  return 0;
}

// A row that is not a number would compile into a table that poisons every
// property call near it: such a generation fails instead of writing.
template <typename Rows>
int RefuseNonFinite(const Rows &rows) {
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (double value : rows[i])
      if (!std::isfinite(value))
        return Fail("row " + std::to_string(i + 1) + " of " + std::to_string(rows.size()) +
                    " is not a finite number; nothing written");
  return 0;
}

// Replaces the output whole: a write that fails leaves the committed table
// it was aimed at as it was.
int Write(const std::string &output, const std::string &source) {
  try {
    qortools::WriteWhole(output, source);
    return 0;
  } catch (const std::exception &e) {
    return Fail(e.what());
  }
}

int GenerateHelmholtz(int rank, const std::string &output) {
  using namespace tpf::sat;
  if (rank < 0 || rank >= kHelmholtzTableRanks)
    return Fail("Helmholtz ranks with tables are 0 to " + std::to_string(kHelmholtzTableRanks - 1));
  const HelmholtzHome &home = kHelmholtzHomes[rank];
  LibraryRun run;
  std::vector<satgen::HelmholtzRow> rows;
  satgen::GenerationReport report;
  satgen::BlendReport blendReport;
  bool isBlend = false;
  int slot = -1;
  std::string refusal;  // why the rank cannot be generated, when it cannot
  const int status = qor::GuardStatus("satgen", [&] {
    int unused = 0;
    tpf_props_init_(&unused);
    const TpfPropertyTable &table = *tpf_get_first_props_();
    const std::optional<int> found = SlotOfRank(table, tpf::code::kEosHelmholtz, rank);
    if (!found) {
      refusal = "no built-in slot uses Helmholtz rank " + std::to_string(rank);
      return 0;
    }
    slot = *found;
    const bool blend = tpf::ComponentCount(table, slot) > 1;
    const std::optional<satgen::BlendCurves> curves = satgen::BlendCurvesOf(rank);
    if (blend && !curves) {
      refusal = "Helmholtz rank " + std::to_string(rank) + " is a blend without pressure curves";
      return 0;
    }
    // The catalogue's triple-point liquid density starts the liquid branch.
    // A triple density no denser than twice the critical one is no liquid's
    // (nitrogen's slot carries 1 mol/dm3): near the triple point a liquid
    // is about three times as dense as at the critical point.
    const double tripleDensity = tpf::TriplePoint(table, slot).rho;
    const double criticalDensity = tpf::CriticalPoint(table, slot).rho;
    const double liquidGuess =
        (tripleDensity > 2 * criticalDensity ? tripleDensity : 3 * criticalDensity) *
        tpf::MolarMassEos(table, slot);
    const satgen::HelmholtzRank eos(rank, slot);
    const std::vector<satgen::HelmholtzRow> quoted = QuotedFor(rank);
    if (blend) {
      rows = satgen::BlendRows(eos, home.grid, *curves, quoted, liquidGuess, blendReport);
      isBlend = true;
    } else {
      rows = satgen::PureFluidRows(eos, home.grid, quoted, liquidGuess, report);
    }
    return 0;
  });
  if (const int failed = Outcome(status, refusal, !rows.empty())) return failed;

  const std::string how =
      isBlend ? "bubble and dew pressures from the blend's own pressure equations, the\nliquid "
                "volume the pseudo-pure equation's root at the bubble pressure, the\nvapour "
                "volume its root at the dew pressure."
              : "from the rank's own residual Helmholtz function by the equal-area rule.";
  const satgen::TableDescription description{
      home.table,
      "Saturation states of Helmholtz rank " + std::to_string(rank) + " (property slot " +
          std::to_string(slot) + ") on the grid of its home,\n" + how,
      "build/satgen helmholtz " + std::to_string(rank) + " " + output};
  if (const int failed = RefuseNonFinite(rows)) return failed;
  if (const int failed = Write(output, satgen::HelmholtzTableSource(description, rows)))
    return failed;
  if (isBlend) {
    std::fprintf(stderr,
                 "%s: %zu rows; largest relative error of the equation's pressure: liquid %.3g, "
                 "vapour %.3g\n",
                 home.table, rows.size(), blendReport.worstLiquid, blendReport.worstVapour);
    return 0;
  }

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

// What the generation of a refined table (Peng-Robinson, MBWR) produced.
struct RefinedGeneration {
  std::vector<satgen::SaturationRow> rows;
  satgen::RefinedTableReport report;
  int slot = -1;
};

// Starts the library, finds the built-in slot of the engine's rank and
// generates the rows on the grid with the equation make(slot) gives, each row
// continued from the one before by the engine's own refinement. 0, or the
// failure's status after its message.
template <class Make>
int GenerateRefined(int code, const std::string &engine, int rank, const tpf::sat::Grid &grid,
                    std::span<const satgen::QuotedSaturationRow> quoted, Make &&make,
                    RefinedGeneration &out) {
  LibraryRun run;
  std::string refusal;
  const int status = qor::GuardStatus("satgen", [&] {
    int unused = 0;
    tpf_props_init_(&unused);
    const TpfPropertyTable &table = *tpf_get_first_props_();
    const std::optional<int> found = SlotOfRank(table, code, rank);
    if (!found) {
      refusal = "no built-in slot uses " + engine + " rank " + std::to_string(rank);
      return 0;
    }
    out.slot = *found;
    // The catalogue's triple-point liquid density starts the liquid branch.
    const double liquidGuess =
        tpf::TriplePoint(table, out.slot).rho * tpf::MolarMassEos(table, out.slot);
    const auto eos = make(out.slot);
    out.rows = satgen::SaturationRows(eos, grid, quoted, liquidGuess, out.report);
    if (const int i = out.report.unsettledRow; i >= 0)
      refusal = "row " + std::to_string(i + 1) + " of " + std::to_string(grid.rows) + " (" +
                satgen::ShortestText(tpf::sat::GridTemperature(grid, i)) +
                " K) has no saturation state of the equation (at or above its critical "
                "point?); nothing written";
    return 0;
  });
  return Outcome(status, refusal, !out.rows.empty());
}

void PrintRefinedReport(const char *table, const RefinedGeneration &g) {
  std::fprintf(stderr,
               "%s: %zu rows, %d refined; largest relative error: phase pressures %.3g, equal "
               "areas %.3g; quoted rows off the equation by at most %.3g; %d started between "
               "the spinodals\n",
               table, g.rows.size(), g.report.refinedRows, g.report.worstPressure,
               g.report.worstArea, g.report.worstQuotedGap, g.report.restartedRows);
}

int GeneratePengRobinson(int rank, const std::string &output) {
  using namespace tpf::sat;
  if (rank < 0 || rank >= kPengRobinsonTableRanks)
    return Fail("Peng-Robinson ranks with tables are 0 to " +
                std::to_string(kPengRobinsonTableRanks - 1));
  const PengRobinsonHome &home = kPengRobinsonHomes[rank];
  RefinedGeneration g;
  if (const int failed = GenerateRefined(
          tpf::code::kEosPengRobinson, "Peng-Robinson", rank, home.grid,
          PengRobinsonQuotedFor(rank), [](int slot) { return satgen::PengRobinsonSlot(slot); }, g))
    return failed;

  const satgen::TableDescription description{
      home.table,
      "Saturation states of Peng-Robinson rank " + std::to_string(rank) + " (property slot " +
          std::to_string(g.slot) + ") on the grid of its home, from the\nslot's own equation by " +
          "the engine's equal-area refinement; quoted rows kept as published.",
      "build/satgen peng-robinson " + std::to_string(rank) + " " + output};
  const std::string grid = "T = " + satgen::ShortestText(home.grid.first) + " + " +
                           satgen::ShortestText(home.grid.step) + " i K";
  if (const int failed = RefuseNonFinite(g.rows)) return failed;
  if (const int failed =
          Write(output, satgen::PengRobinsonTableSource(description, grid, g.rows)))
    return failed;
  PrintRefinedReport(home.table, g);
  return 0;
}

int GenerateMbwr(int rank, const std::string &output) {
  using namespace tpf::sat;
  if (rank < 0 || rank >= kMbwrTableRanks)
    return Fail("MBWR ranks with tables are 0 to " + std::to_string(kMbwrTableRanks - 1));
  const MbwrHome &home = kMbwrHomes[rank];
  RefinedGeneration g;
  if (const int failed = GenerateRefined(
          tpf::code::kEosMbwr, "MBWR", rank, home.grid, MbwrQuotedFor(rank),
          [rank](int slot) { return satgen::MbwrRank(rank, slot); }, g))
    return failed;

  const satgen::TableDescription description{
      home.table,
      "Saturation states of MBWR rank " + std::to_string(rank) + " (property slot " +
          std::to_string(g.slot) + ") on the grid of its home, from the\nrank's own equation " +
          "by the engine's equal-area refinement, each row\ncontinued from the one before" +
          (MbwrQuotedFor(rank).empty() ? "." : "; quoted rows kept as published."),
      "build/satgen mbwr " + std::to_string(rank) + " " + output};
  if (const int failed = RefuseNonFinite(g.rows)) return failed;
  if (const int failed =
          Write(output, satgen::MbwrTableSource(description, home.gridName, g.rows)))
    return failed;
  PrintRefinedReport(home.table, g);
  return 0;
}

// Every engine with what it generates: main and --help both read this table.
struct Engine {
  const char *name;
  int ranks;
  const char *help;
  int (*generate)(int rank, const std::string &output);
};
const Engine kEngines[] = {
    {"helmholtz", tpf::sat::kHelmholtzTableRanks, "a Helmholtz rank's table, by equal areas",
     &GenerateHelmholtz},
    {"peng-robinson", tpf::sat::kPengRobinsonTableRanks, "a Peng-Robinson slot's table",
     &GeneratePengRobinson},
    {"mbwr", tpf::sat::kMbwrTableRanks, "an MBWR rank's table", &GenerateMbwr},
};

void PrintHelp() {
  std::printf(
      "usage: satgen ENGINE RANK OUTPUT.cpp\n"
      "Generates the compiled saturation table of one built-in rank from the two-phase\n"
      "library's own equation of state and writes it as the source file OUTPUT.cpp\n"
      "(its home is named in tools/satgen/README.md). Exit 0 when written, 1 when the\n"
      "generation fails (nothing written), 2 for a wrong command line (a RANK outside\n"
      "the engine's list below among them) or an OUTPUT that is this program's own\n"
      "file (its tables are what it reads). Standard output stays empty; the summary\n"
      "of a generation goes to the error stream.\n\nengines:\n");
  for (const Engine &engine : kEngines) {
    const std::string left =
        std::string(engine.name) + " 0-" + std::to_string(engine.ranks - 1);
    std::printf("  %-18s %s\n", left.c_str(), engine.help);
  }
  std::printf("\noptions:\n  %-18s %s\n", "--help", "print this help and exit (also -h)");
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    PrintHelp();
    return 0;
  }
  const Engine *engine = nullptr;
  for (const Engine &e : kEngines)
    if (argc == 4 && std::string(argv[1]) == e.name) engine = &e;
  if (engine == nullptr) {
    std::fprintf(stderr,
                 "usage: satgen helmholtz <rank> <output.cpp>\n"
                 "       satgen peng-robinson <rank> <output.cpp>\n"
                 "       satgen mbwr <rank> <output.cpp>\n"
                 "       satgen --help explains them\n");
    return 2;
  }
  // A rank that is no number or lies outside the engine's tables is a wrong
  // command line, refused before anything is written.
  char *end = nullptr;
  errno = 0;
  const long rank = std::strtol(argv[2], &end, 10);
  if (end == argv[2] || *end != '\0' || errno == ERANGE || rank < 0 || rank >= engine->ranks) {
    std::fprintf(stderr, "satgen: %s has no rank %s: its ranks are 0 to %d\n", engine->name,
                 argv[2], engine->ranks - 1);
    return 2;
  }
  // The generator reads no file but itself: its compiled tables and equations.
  const qortools::Output output{"output", argv[3]};
  if (const std::string refusal = qortools::OverwriteRefusal({&output, 1}, {}); !refusal.empty()) {
    std::fprintf(stderr, "satgen: %s\n", refusal.c_str());
    return 2;
  }
  return engine->generate(static_cast<int>(rank), argv[3]);
}
