// paramgen --steady-from: the last record of a results file becomes "steady"
// blocks that, read back with the source, give the next run the stabilised
// states, the start parameters its volumes initialise from, and setpoints
// equal to what their controllers measured.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "net_test_support.h"
#include "param_source.h"
#include "param_table.h"
#include "steady_start.h"

namespace {

// A controller whose setpoint is a constant through a gain of 2 and whose
// measurement is a junction's signal; a wall, a chamber and a level vessel.
const char kNet[] =
    "network stdnet_\n"
    "inst 0 CONS00 1  # setpoint reference\n"
    "inst 1 GA00 1    # setpoint gain\n"
    "inst 2 CONS00 2  # an unrelated constant\n"
    "inst 3 JUN3M 1   # error of the controller\n"
    "inst 4 PID001 1  # controller\n"
    "inst 5 THC000 1  # wall\n"
    "inst 6 TPFCH000 1  # chamber\n"
    "inst 7 TPFFS00 1   # level vessel\n"
    "inst 8 JUN3P 1     # the measured signal\n"
    "init CONS00 1-2\n"
    "init GA00 1\n"
    "init JUN3M 1\n"
    "init PID001 1\n"
    "init THC000 1\n"
    "init TPFCH000 1\n"
    "init TPFFS00 1\n"
    "init JUN3P 1\n"
    "link CONS00 1 out GA00 1 in\n"
    "link GA00 1 out JUN3M 1 in1\n"
    "link JUN3P 1 out JUN3M 1 in2\n"
    "link JUN3M 1 out PID001 1 err\n"
    "first none\n";

const char kSource[] =
    "type CONS00\n  real value - 1   # a\nend\n"
    "type GA00\n  real gain - 2   # a\nend\n"
    "type PID001\n"
    "  real Kp - 1 # a\n  real Ki - 1 # a\n  real Kd - 0 # a\n  real Tf s 1 # a\n"
    "  real lo - 0 # a\n  real hi - 1 # a\n  real Kb - 1 # a\n"
    "  int type - 2 # a\n  int limit - 2 # a\n  int aw - 2 # a\n"
    "  state integ - 0.5 # a\n  state filter - 0 # a\n"
    "end\n"
    "type THC000\n"
    "  real mass kg 10 # a\n  real volume m3 0.001 # a\n"
    "  int solid - 1 # a\n  int energy - 1 # a\n  int basis - 1 # a\n"
    "  state p1.T degC 20 # a\n"
    "end\n"
    "type TPFCH000\n"
    "  real p0 bar 15 # a\n  real h0 kJ/kg 2800 # a\n  real T0 degC 203 # a\n"
    "  real x0 - 1 # a\n  real dT0 K 5 # a\n  real volume L 50 # a\n  real heat W 0 # a\n"
    "  int fluid - 1 # a\n  int init - 4 # a\n"
    "  state p1.P bar 15 # a\n  state p1.D kg/m3 7.47 # a\n  fixed p1.C - 0 # a\n"
    "end\n"
    "type TPFFS00\n"
    "  real p0 bar 10 # a\n  real level % 50 # a\n  real diameter mm 600 # a\n"
    "  real V_vessel L 282.7 # a\n  real height mm 1000 # a\n  real z1 mm 950 # a\n"
    "  real z2 mm 700 # a\n  real z3 mm 50 # a\n"
    "  int fluid - 1 # a\n  int geometry - 1 # a\n"
    "  state p1.P bar 10 # a\n  state Dmean kg/m3 446.1 # a\n"
    "  fixed p1.C - 0 # a\n  fixed p2.C - 0 # a\n  fixed p3.C - 0 # a\n"
    "  fixed volume L 282.7 # a\n"
    "end\n"
    // An exception on a state: the steady value must still win.
    "inst THC000 1\n  p1.T = 25   # a\nend\n";

struct Fixture {
  std::unique_ptr<nettest::Numbered> numbered;
  qorparam::ParamSource source;
  qorparam::ParamTable table;

  explicit Fixture(const std::string &extra = "") {
    numbered = nettest::Number({nettest::TypesFile(), nettest::WriteScratch("stdnet_.net", kNet)});
    std::vector<std::string> files{nettest::WriteScratch("stdnet_.par", kSource)};
    if (!extra.empty()) files.push_back(nettest::WriteScratch("stdnet_steady.par", extra));
    source = qorparam::ReadParamSource(files);
    table = qorparam::ResolveParams(numbered->built, source);
  }
  const qornet::BuiltNetwork &net() const { return numbered->built; }
  int Slot(const std::string &type, int k, const std::string &var) const {
    const int g = net().findInstance(type, k);
    return net().slots[g][net().typeOf(g).findVar(var)];
  }
  // The resolved value of a named entry of an instance.
  std::string Value(const std::string &type, int k, const std::string &name) const {
    const int g = net().findInstance(type, k);
    for (const qorparam::ResolvedEntry &e : table.entries)
      if (e.owner == g && e.decl->name == name) return e.value->text;
    return "(none)";
  }
};

// A results file: header, then the records (time first); for a subset the
// saved slots follow the header and one full record ends the file.
std::string WriteResults(const std::string &name, const std::vector<std::vector<double>> &records,
                         int32_t n, const std::vector<int32_t> &slots = {},
                         const std::vector<double> &full = {}) {
  const std::string path = nettest::WriteScratch(name, "");
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const int32_t header[2] = {static_cast<int32_t>(records.size()), n};
  out.write(reinterpret_cast<const char *>(header), sizeof header);
  out.write(reinterpret_cast<const char *>(slots.data()), std::streamsize(4 * slots.size()));
  for (const auto &r : records)
    out.write(reinterpret_cast<const char *>(r.data()), std::streamsize(8 * r.size()));
  out.write(reinterpret_cast<const char *>(full.data()), std::streamsize(8 * full.size()));
  return path;
}

// The stabilised point: measured signal 7 (so the reference becomes 7 / 2),
// controller output 0.7 with its integral still at 0.65 (a small error
// left), wall 123.5 degC, a superheated chamber and a
// vessel at 9.5 bar with 42 % level.
std::vector<double> SteadyRecord(const Fixture &f, double chamberQuality) {
  std::vector<double> r(size_t(1 + f.net().numVariables), 0.0);
  r[0] = 30.0;
  auto set = [&](const std::string &type, int k, const std::string &var, double v) {
    r[size_t(1 + f.Slot(type, k, var))] = v;
  };
  set("JUN3M", 1, "in2.x", 7.0);
  set("PID001", 1, "out.x", 0.7);
  set("PID001", 1, "integ", 0.65);
  set("THC000", 1, "p1.T", 123.5);
  set("TPFCH000", 1, "p1.P", 14.5);
  set("TPFCH000", 1, "p1.D", 7.125);
  set("TPFCH000", 1, "x", chamberQuality);
  set("TPFCH000", 1, "T", 210.25);
  set("TPFFS00", 1, "p1.P", 9.5);
  set("TPFFS00", 1, "Dmean", 400.5);
  set("TPFFS00", 1, "level", 42.0);
  return r;
}

TEST(ParamgenSteady, WrittenBlocksGiveTheNextRunTheStabilisedPoint) {
  const Fixture base;
  std::vector<double> early(size_t(1 + base.net().numVariables), 1.0);
  const std::string path =
      WriteResults("steady.results", {early, SteadyRecord(base, 1.0)}, base.net().numVariables);
  const qorparam::ResultsRecord last = qorparam::ReadLastRecord(path, base.net().numVariables);
  EXPECT_EQ(last.time, 30.0);
  const Fixture next(qorparam::SteadyText(base.table, last, "steady.results"));

  struct Expect {
    const char *type;
    int k;
    const char *name, *value;
  };
  const Expect cases[] = {
      {"CONS00", 1, "value", "3.5"},    // measured 7 through the gain of 2
      {"CONS00", 2, "value", "1"},      // a constant no controller reads is left alone
      {"PID001", 1, "integ", "0.7"},   // the output it gave, now with no error
      {"THC000", 1, "p1.T", "123.5"},   // wins over the source's exception
      {"TPFCH000", 1, "p1.P", "14.5"},
      {"TPFCH000", 1, "p1.D", "7.125"},
      {"TPFCH000", 1, "p0", "14.5"},
      {"TPFCH000", 1, "init", "2"},     // superheated: pressure and temperature
      {"TPFCH000", 1, "T0", "210.25"},
      {"TPFFS00", 1, "p0", "9.5"},
      {"TPFFS00", 1, "level", "42"},
      {"TPFFS00", 1, "Dmean", "400.5"},
  };
  for (const Expect &e : cases)
    EXPECT_EQ(next.Value(e.type, e.k, e.name), e.value) << e.type << " " << e.k << " " << e.name;
}

// A controller that ended on a limit keeps its setpoint and its stabilised
// integral, so that its error holds it there (on the measurement it would sit
// on the limit's edge), and the writer says so. Inside the limits: setpoint
// on the measurement, integral on the output, silent.
TEST(ParamgenSteady, ControllerOnALimitKeepsItsSetpointAndIsReported) {
  const Fixture base;
  struct Case {
    double out;
    const char *setpoint, *integ, *note;
  } cases[] = {{1.0, "1", "0.65", "PID001 1 ended at its upper limit 1"},
               {0.0, "1", "0.65", "PID001 1 ended at its lower limit 0"},
               {0.5, "3.5", "0.5", nullptr}};
  for (const Case &c : cases) {
    std::vector<double> r = SteadyRecord(base, 1.0);
    r[size_t(1 + base.Slot("PID001", 1, "out.x"))] = c.out;
    const std::string path = WriteResults("limit.results", {r}, base.net().numVariables);
    std::vector<std::string> notes;
    const Fixture next(qorparam::SteadyText(
        base.table, qorparam::ReadLastRecord(path, base.net().numVariables), "limit.results", &notes));
    EXPECT_EQ(next.Value("CONS00", 1, "value"), c.setpoint) << c.out;
    EXPECT_EQ(next.Value("PID001", 1, "integ"), c.integ) << c.out;
    if (c.note == nullptr) {
      EXPECT_TRUE(notes.empty()) << c.out;
    } else {
      ASSERT_EQ(notes.size(), 1u) << c.out;
      EXPECT_EQ(notes[0].rfind(c.note, 0), 0u) << notes[0];
    }
  }
}

TEST(ParamgenSteady, TwoPhaseVolumeStartsFromItsVapourFraction) {
  const Fixture base;
  const std::string path =
      WriteResults("wet.results", {SteadyRecord(base, 0.25)}, base.net().numVariables);
  const Fixture next(qorparam::SteadyText(
      base.table, qorparam::ReadLastRecord(path, base.net().numVariables), "wet.results"));
  EXPECT_EQ(next.Value("TPFCH000", 1, "init"), "3");
  EXPECT_EQ(next.Value("TPFCH000", 1, "x0"), "0.25");
  EXPECT_EQ(next.Value("TPFCH000", 1, "T0"), "203");  // untouched
}

// A file of a subset of the variables ends with one full record: that one is
// taken, whatever the subset saved.
TEST(ParamgenSteady, SubsetFileTakesItsTrailingFullRecord) {
  const Fixture base;
  const std::vector<double> full = SteadyRecord(base, 1.0);
  const std::string path =
      WriteResults("subset.results", {{29.0, 1.0}, {30.0, 2.0}}, -1, {0}, full);
  const qorparam::ResultsRecord last = qorparam::ReadLastRecord(path, base.net().numVariables);
  EXPECT_EQ(last.time, 30.0);
  EXPECT_EQ(last.values[size_t(base.Slot("THC000", 1, "p1.T"))], 123.5);
}

TEST(ParamgenSteady, SubsetWithoutAVariableItNeedsIsRefused) {
  const Fixture base;
  const std::string path = WriteResults("partial.results", {{30.0, 1.0}}, -1, {0});
  const qorparam::ResultsRecord last = qorparam::ReadLastRecord(path, base.net().numVariables);
  try {
    qorparam::SteadyText(base.table, last, "partial.results");
    FAIL() << "accepted";
  } catch (const std::runtime_error &e) {
    EXPECT_NE(std::string(e.what()).find("the results record lacks"), std::string::npos) << e.what();
  }
}

TEST(ParamgenSteady, UnreadableResultsAreRefused) {
  const Fixture base;
  const int n = base.net().numVariables;
  struct Case {
    const char *name;
    std::string path;
    const char *message;
  };
  std::vector<double> shortRecord(3, 0.0);
  const Case cases[] = {
      {"missing", "/nonexistent/x.results", "cannot open"},
      {"no records", WriteResults("empty.results", {}, n), "holds no record"},
      {"cut short", WriteResults("short.results", {shortRecord}, n), "cut short in its last record"},
      {"too many variables", WriteResults("wide.results", {shortRecord}, n + 1),
       "saves more variables than the network has"},
  };
  for (const Case &c : cases) {
    try {
      qorparam::ReadLastRecord(c.path, n);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const std::runtime_error &e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

// A not-a-number state would silently poison the next start.
TEST(ParamgenSteady, ValueThatIsNotFiniteIsRefused) {
  const Fixture base;
  std::vector<double> r = SteadyRecord(base, 1.0);
  r[size_t(1 + base.Slot("THC000", 1, "p1.T"))] = std::numeric_limits<double>::quiet_NaN();
  const std::string path = WriteResults("nan.results", {r}, base.net().numVariables);
  EXPECT_THROW(qorparam::SteadyText(base.table,
                                    qorparam::ReadLastRecord(path, base.net().numVariables), "x"),
               std::runtime_error);
}

}  // namespace
