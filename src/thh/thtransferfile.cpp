// The liquid transfer file of a co-simulation: the master writes the records
// of its liquids once per process into <circuit>.thhdp (<circuit>.thhdp.<ext>
// in a batch run), one value a line; a slave reads it before it registers a
// liquid of its own and rebuilds the records with every derived object (law
// string objects, vapour-pressure laws, the two derived splines). Liquids
// defined by code (callbacks, node hooks) cannot cross and are left out.
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "runtime/settings/file_names.h"
#include "runtime/text/line_readers.h"
#include "runtime/qorutils.h"
#include "runtime/settings/run_type_flags.h"
#include "runtime/text/value_readers.h"
#include "thh/thh_internal.h"
#include "thh/thhprops.h"

using namespace qor::thh;

namespace {

// Fluid numbers 1 to 100. The writer skips higher numbers, and the reader's integer ranges refuse
// them.
constexpr int kMaxFluids = 100;
// A longer text ends the run through InvalidData.
constexpr size_t kMaxText = 2047;      // law texts
constexpr size_t kMaxFileName = 2048;  // the transfer file's own name

// Written once per process.
bool writeDone = false;

// The transfer file being read, named in the value readers' messages.
std::string &ReadingFile() {
  // A function-local static so every value reader names the same file. slavereadthhdp sets it
  // before the first value is read.
  static std::string name;
  return name;
}

struct FileCloser {
  // The unique_ptr deleter closes the file on every return path. A null handle is skipped.
  void operator()(FILE *f) const {
    if (f != nullptr) std::fclose(f);
  }
};
using File = std::unique_ptr<FILE, FileCloser>;

// For example, circuit "pump" gives "pump.thhdp", or "pump.thhdp.3" in a batch run with extension
// "3". A null circuit gives ".thhdp".
std::string TransferFileName(const char *circuit, bool batch, const char *ext) {
  std::string name = std::string(circuit != nullptr ? circuit : "") + ".thhdp";
  if (batch) name += std::string(".") + (ext != nullptr ? ext : "");
  return name;
}

// The format takes one %d for the fluid number. Callers rely on this not returning, as
// [[noreturn]] declares.
[[noreturn]] void Terminate(const char *format, int n) {
  qorfprintf(stderr, format, n);
  qorfprintf(stderr, "Terminating the program.\n");
  QorExit(1);
  qor::RaiseExit(1);
}

[[noreturn]] void InvalidData() {
  qorfprintf(stderr, "Invalid data in file %s.\n", ReadingFile().c_str());
  QorExit(1);
  qor::RaiseExit(1);
}

// A text line (environment expanded, "../" tried), refused past its limit;
// nullptr at the end of the file.
std::unique_ptr<char, decltype(&std::free)> ReadText(FILE *f, size_t limit) {
  // The line comes from GetFileNameFromText and is released with std::free by the deleter. A line
  // longer than limit ends the run, so a limit of N leaves room for the terminator in a buffer of
  // N + 1.
  std::unique_ptr<char, decltype(&std::free)> text(GetFileNameFromText(f), &std::free);
  if (text != nullptr && std::strlen(text.get()) > limit) InvalidData();
  return text;
}

// Reals accept any finite double, and integers only [lo, hi]. Both name ReadingFile in their
// messages.
double Real(FILE *f) { return GetAsciiReal(f, -DBL_MAX, DBL_MAX, ReadingFile().c_str()); }
int Integer(FILE *f, int lo, int hi) { return GetAsciiInteger(f, lo, hi, ReadingFile().c_str()); }

// True if any of the ten callbacks or any node hook is set. masterwritethhdp then leaves the fluid
// out of the file.
bool HoldsCode(const ThFluidProp &f) {
  const void *callbacks[] = {
      reinterpret_cast<const void *>(f.rhoCallback),    reinterpret_cast<const void *>(f.extraCallback1),
      reinterpret_cast<const void *>(f.extraCallback2), reinterpret_cast<const void *>(f.muCallback),
      reinterpret_cast<const void *>(f.cpCallback),     reinterpret_cast<const void *>(f.lambdaCallback),
      reinterpret_cast<const void *>(f.bmCallback),     reinterpret_cast<const void *>(f.alphaCallback),
      reinterpret_cast<const void *>(f.hCallback),      reinterpret_cast<const void *>(f.sCallback)};
  for (const void *c : callbacks)
    if (c != nullptr) return true;
  for (ThNodeHook hook : f.nodeHooks)
    if (hook != nullptr) return true;
  return false;
}

// The 72 reals of the liquid laws, in the file's order.
template <class Visit>
void LiquidLawFields(ThFluidProp &f, Visit visit) {
  // The same template drives both writing and reading, so this order is the file format.
  // Reordering it changes both sides together.
  for (double *x : {&f.p0, &f.T0, &f.vref, &f.mu0, &f.cp0, &f.lambda0, &f.pmin, &f.pmax, &f.Tmin,
                    &f.Tmax})
    visit(*x);
  for (double &x : f.vCoeff) visit(x);
  for (double &x : f.hCoeff) visit(x);
  for (double &x : f.muCoeff) visit(x);
  for (double &x : f.cpCoeff) visit(x);
  for (double &x : f.lambdaCoeff) visit(x);
}

// Lines 4 to 17 and 22 to 28 of a block.
template <class Visit>
void GasFields(ThFluidProp &f, Visit visit) {
  for (double *x : {&f.ambientTemperature, &f.gasContent, &f.polytropicIndex,
                    &f.invPolytropicIndex, &f.gasViscosity, &f.psat, &f.pvaph, &f.pvapl,
                    &f.vapourViscosity, &f.vapourMolarMass, &f.gasDensity, &f.vapourDensity,
                    &f.rhoRef, &f.format})
    visit(*x);
}
template <class Visit>
void MixtureFields(ThFluidProp &f, Visit visit) {
  for (double *x : {&f.gasCp, &f.vapourCp, &f.gasLambda, &f.vapourLambda, &f.xgDefault,
                    &f.aerationTimeConstant, &f.cavitationTimeConstant})
    visit(*x);
}

// A block holds a '#' line, the fluid number, the name, then the sections in this order.
// createThFluidPropFromMaster reads the same order after slavereadthhdp consumes the number.
void WriteBlock(FILE *out, int n, ThFluidProp &f) {
  auto real = [out](double &x) { std::fprintf(out, "%25.14e\n", x); };
  std::fprintf(out, "# THH fluid index %d.\n", n);
  std::fprintf(out, "%d\n", n);
  std::fprintf(out, "%s\n", f.name);
  GasFields(f, real);
  std::fprintf(out, "%d\n%d\n%d\n%d\n", f.userMode, f.cavModel, f.tempMode, f.initTempOption);
  MixtureFields(f, real);
  std::fprintf(out, "%d\n", f.aeropt);
  LiquidLawFields(f, real);
  std::fprintf(out, "%d\n", f.taitModel);
  for (double &x : f.taitCoeff) real(x);
  for (double &x : f.heatCapCoeff) real(x);
  std::fprintf(out, "%d\n%d\n%d\n%d\n", f.heatCapKind, f.muUnitKind, f.muLawKind, f.lambdaLawKind);
  auto text = [out](const char *t) { std::fprintf(out, "%s\n", t != nullptr ? t : ""); };
  // Law texts are written only for the kinds or model that use them. The reader applies the same
  // three conditions, so they must stay paired.
  if (f.muLawKind == 2) text(f.muLawText);
  if (f.lambdaLawKind == 2) text(f.lambdaLawText);
  if (f.cavModel == 3) {
    text(f.pvaphLawText);
    text(f.pvaplLawText);
  }
}

// Reads a law text and builds its string object; the two failures end the
// run with their messages.
void ReadLaw(FILE *in, int n, char **field, int *id, const char *const *units,
             const char *cannotRead, const char *cannotCreate) {
  auto text = ReadText(in, kMaxText);
  if (text == nullptr) Terminate(cannotRead, n);
  if (SetCStr(field, text.get()) != 0) MemoryError("createThFluidPropFromMaster");
  // The id is stored before the test, so a failed build leaves -1 in the record.
  const int law = tfbdcreatesplorexppti_(*field, units);
  *id = law;
  if (law == -1) Terminate(cannotCreate, n);
}

}  // namespace

void qor::thh::ForgetTransferFileWritten() { writeDone = false; }

extern "C" {

void masterwritethhdp(void) {
  // A second call in the same process writes nothing until ForgetTransferFileWritten clears the
  // flag.
  if (writeDone) return;
  GlobalSystem *system = GetGlobalSystem();
  THH_Fluid *registry = nullptr;
  if (system != nullptr && system->propertySlots != nullptr)
    registry = static_cast<THH_Fluid *>(system->propertySlots[QorGetPropertyIndex("THH_Fluid")]);
  if (registry == nullptr) {
    qorfprintf(stderr, "no THH fluid defined\n");
    QorExit(1);
    return;
  }
  std::string name;
  if (isbatchrun_()) {
    const char *ext = GetFileNameExtension();
    if (ext == nullptr || ext[0] == '\0') {
      qorfprintf(stderr, "batch run has invalid extension!\n");
      QorExit(1);
      return;
    }
    name = TransferFileName(GetCircuitName(), true, ext);
  } else {
    name = TransferFileName(GetCircuitName(), false, nullptr);
  }
  File out(std::fopen(name.c_str(), "w"));
  if (out == nullptr) {
    qorfprintf(stderr, "Unable to open file %s for writing.\n", name.c_str());
    QorExit(1);
    return;
  }
  // keep is a flag per fluid number, indexed 1..count. Two passes are needed because the count
  // line must come before the blocks.
  int kept = 0;
  std::string keep(static_cast<size_t>(registry->count) + 1, '\0');
  for (int n = 1; n <= registry->count; ++n) {
    const ThFluidProp &f = registry->items[n - 1];
    if (!f.defined) continue;
    if (HoldsCode(f)) {
      // Only fluids with userMode 1 or more explain why they are left out. Others with callbacks
      // or hooks are dropped silently.
      if (f.userMode >= 1) {
        qorfprintf(stderr, "The Thermal-Hydraulic fluid %d uses user-defined functions.\n", n);
        qorfprintf(stderr, "This property CANNOT be transferred to a slave automatically.\n");
        qorfprintf(stderr, "If you want to use these fluid properties, copy/paste it from\n");
        qorfprintf(stderr, "the master to the slave.\n");
      }
      continue;
    }
    if (n > kMaxFluids) {
      // The file carries fluid numbers 1 to 100 only.
      qorfprintf(stderr,
                 "The Thermal-Hydraulic fluid %d cannot be transferred: fluid numbers above 100 "
                 "are not supported.\n",
                 n);
      continue;
    }
    keep[n] = 1;
    ++kept;
  }
  std::fprintf(out.get(), "# Number of THH general properties.\n%d\n", kept);
  for (int n = 1; n <= registry->count; ++n)
    if (keep[n]) WriteBlock(out.get(), n, registry->items[n - 1]);
  // The file is closed before the flag is set. Any early exit above leaves the flag false.
  out.reset();
  writeDone = true;
}

void createThFluidPropFromMaster(FILE *in, int n) {
  (void)thCreateFluidProp(n);
  {
    // The name is read before the record is fetched. The record is fetched again after every read
    // that might move it.
    auto name = ReadText(in, THH_NAME_SIZE - 1);
    if (name == nullptr) InvalidData();
    ThFluidProp &f = FluidOrExit(n);
    std::memcpy(f.name, name.get(), std::strlen(name.get()) + 1);
  }
  ThFluidProp &f = FluidOrExit(n);
  auto real = [in](double &x) { x = Real(in); };
  GasFields(f, real);
  // Each integer is range-checked by the reader, so an out-of-range value in the file ends the
  // run.
  f.userMode = Integer(in, 0, 3);
  f.cavModel = Integer(in, 0, 3);
  f.tempMode = Integer(in, 0, 5);
  f.initTempOption = Integer(in, 0, 2);
  MixtureFields(f, real);
  f.aeropt = Integer(in, 0, 3);
  LiquidLawFields(f, real);
  f.taitModel = Integer(in, 0, 3);
  for (double &x : f.taitCoeff) real(x);
  for (double &x : f.heatCapCoeff) real(x);
  // 2 names a speed-of-sound law as well as 0 does: both cross.
  f.heatCapKind = Integer(in, 0, 2);
  f.muUnitKind = Integer(in, 0, 2);
  f.muLawKind = Integer(in, 0, 2);
  f.lambdaLawKind = Integer(in, 0, 2);
  // rhoRef came from the file, so the pending flag that thhpusercav_ raises before its reference
  // evaluation is lowered here.
  f.rhoRefPending = 0;
  // Old texts are released and the ids set to -1. A fluid whose kinds are not 2 then carries no
  // law from an earlier definition.
  std::free(f.muLawText);
  std::free(f.lambdaLawText);
  f.muLawText = nullptr;
  f.lambdaLawText = nullptr;
  f.muLawId = -1;
  f.lambdaLawId = -1;
  if (f.muLawKind == 2) {
    // The value unit comes first, then degC and barA: cP when muUnitKind is 1, otherwise cSt.
    const char *units[3] = {f.muUnitKind == 1 ? "cP" : "cSt", "degC", "barA"};
    ReadLaw(in, n, &f.muLawText, &f.muLawId, units,
            "\nCannot read viscosity file or expression for fluid %d.\n",
            "\nCannot create viscosity file/expression for fluid %d.\n");
  }
  if (f.lambdaLawKind == 2) {
    const char *units[3] = {"W/m/degC", "degC", "barA"};
    ReadLaw(in, n, &f.lambdaLawText, &f.lambdaLawId, units,
            "\nCannot read lambda file or expression for fluid %d.\n",
            "\nCannot create lambda file/expression for fluid %d.\n");
  }
  int number = n;
  // Models 0 and 1 replace the psat just read with this fixed value, in Pa.
  if (f.cavModel == 0 || f.cavModel == 1) {
    double psat = 250000000.0;
    thh_reset_psat_(&psat, &number);
  }
  if (f.cavModel == 3) {
    auto high = ReadText(in, kMaxText);
    if (high == nullptr) Terminate("\nCannot read pvaph2T file or expression for fluid %d.\n", n);
    auto low = ReadText(in, kMaxText);
    if (low == nullptr) Terminate("\nCannot read pvapl2T file or expression for fluid %d.\n", n);
    // thh_set_pvap_laws_ builds and checks both laws, resets pvaph and pvapl at the reference
    // temperature and recomputes vapourDensity, overriding the values read. A failed build or
    // check returns 2.
    if (thh_set_pvap_laws_(high.get(), low.get(), &number) == 2)
      Terminate("\nCannot create pvaph / pvaph laws for fluid %d.\n", n);
  }
  // The two splines are built last, once every field and law of the fluid is in place.
  if (tfcreate_gamma_spline_(&number) == 2)
    Terminate("\nCannot create gamma spline for fluid %d.\n", n);
  if (tfcreate_isentropic_temp_(&number) == 2)
    Terminate("\nCannot create isentropic temperature spline for fluid %d.\n", n);
}

void slavereadthhdp(const char *circuit, int batch, const char *ext) {
  THH_Fluid &registry = *InitGlobalThhPropsIfNecessary();
  // Any fluid already registered makes the transfer too late, and the run ends.
  if (registry.count > 0) {
    const char *message = "Slave is trying to install THH fluid properties too late.\n";
    qorfprintf(stderr, "%s", message);
    qorfprintf(stdout, "%s", message);
    QorExit(1);
    return;
  }
  const std::string name = TransferFileName(circuit, batch != 0, ext);
  if (name.size() > kMaxFileName) {
    qorfprintf(stderr, "Invalid data in file %s.\n", name.c_str());
    QorExit(1);
    return;
  }
  // A missing file is not an error: the slave proceeds with no fluids.
  if (qor_file_access(name.c_str(), 0) != 0) {
    qorfprintf(stdout, "File %s does not exist.\n", name.c_str());
    qorfprintf(stdout, "Assuming there are no THH fluid properties.\n");
    return;
  }
  File in(std::fopen(name.c_str(), "r"));
  if (in == nullptr) {
    qorfprintf(stderr, "Unable to open file %s for reading.\n", name.c_str());
    QorExit(1);
    return;
  }
  // One character is read and pushed back, only to tell an empty file from one that has content.
  const int first = std::fgetc(in.get());
  if (first == EOF) {
    qorfprintf(stderr, "\nFile %s is empty.\n", name.c_str());
    QorExit(1);
    return;
  }
  std::ungetc(first, in.get());
  // This is set before the first value read, so every message names this file.
  ReadingFile() = name;
  IgnoreComment(in.get());
  // Each IgnoreComment stands where the writer put a '#' line. The count and every fluid number
  // must lie within 0..100 and 1..100.
  const int count = Integer(in.get(), 0, kMaxFluids);
  for (int k = 0; k < count; ++k) {
    IgnoreComment(in.get());
    const int n = Integer(in.get(), 1, kMaxFluids);
    createThFluidPropFromMaster(in.get(), n);
  }
}

}  // extern "C"
