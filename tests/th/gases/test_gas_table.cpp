// The gas table: creation on first use, growth by gas index, the index check
// and its messages, the definition variants, and the release at the end of
// the run after which the same indices can be defined again.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "gas_test_support.h"
#include "tables/string_objects.h"

namespace {

using qortest::EndStatus;
using qortest::Gas;

// Each test gets the run environment of qortest::GasRun, whose standard streams are read back
// through capture and whose end of run is driven through run.
struct GasTable : qortest::GasRun {};

// Returns a reference into the global system's property slots at the index found for key. The
// tests use it to see whether a table exists: the slot is nullptr before creation and again after
// the end of the run.
void *&Slot(const char *key) { return GetGlobalSystem()->propertySlots[QorGetPropertyIndex(key)]; }

// Reads the real-gas slot as a record; nullptr while no gas has been created in this run.
PN_Real_Gas_Props *RealGasRecord() {
  return static_cast<PN_Real_Gas_Props *>(Slot("PN_Real_Gas_Props"));
}

// sagtyp_ takes its index by pointer, so a local copy is passed.
int Type(int n) { return sagtyp_(&n); }

// sagck_ may rewrite its argument, so the copy is returned to expose the replacement: after
// DefineAir, -1 comes back as 201.
int Check(int n) {
  sagck_(&n);
  return n;
}

// The slot is empty until get_gas_struct_ is first called; that call allocates the table, stores
// it in the slot and leaves every pointer and counter at zero.
TEST_F(GasTable, CreatedOnFirstUseWithEveryFieldZero) {
  EXPECT_EQ(Slot("PN_Gas_Props"), nullptr);
  const PN_Gas_Props *t = get_gas_struct_();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(Slot("PN_Gas_Props"), t);
  EXPECT_EQ(t->gases, nullptr);
  EXPECT_EQ(t->cnumtable, nullptr);
  EXPECT_EQ(t->mixttable, nullptr);
  EXPECT_EQ(t->ngas, 0);
  EXPECT_EQ(t->nwarntmin, 0);
  EXPECT_EQ(t->nwarntmax, 0);
  EXPECT_EQ(t->firstgas, 0);
  EXPECT_EQ(get_gas_struct_(), t) << "a second call finds the same table";
}

// While no gas is defined, the check ends the run with the general "data not set" message for any
// index, even -1 or 201, instead of the per-index message.
TEST_F(GasTable, CheckOnAnEmptyTableEndsTheRunWhateverTheIndex) {
  for (int n : {5, -1, 201}) {
    capture.clear();
    EXPECT_EQ(EndStatus([&] { Check(n); }), 1) << n;
    EXPECT_EQ(capture.err(),
              "\nPneumatic data of gas is not set."
              "\nA Submodel PNGD00x for gas properties definition should be included in your "
              "circuit.\n")
        << n;
  }
}

// Defining index 201 grows the array to 201 entries, with index n stored at gases[n - 1] and 1 to
// 200 left undefined. Unlike Check, sagval_ only answers 0 or 1 and never ends the run, even for 0
// or 202.
TEST_F(GasTable, DefiningAGasGrowsTheTableToItsIndex) {
  DefineAir();
  const PN_Gas_Props *t = get_gas_struct_();
  EXPECT_EQ(t->ngas, 201);
  EXPECT_EQ(t->firstgas, 201);
  for (int i = 1; i <= 200; ++i) ASSERT_EQ(t->gases[i - 1].defined, 0) << i;
  EXPECT_EQ(sagval_(std::data({5})), 0);
  EXPECT_EQ(sagval_(std::data({201})), 1);
  EXPECT_EQ(sagval_(std::data({202})), 0);
  EXPECT_EQ(sagval_(std::data({0})), 0);
  EXPECT_EQ(Check(-1), 201) << "-1 stands for the first defined gas";
  EXPECT_EQ(Check(201), 201);
  EXPECT_EQ(capture.err(), "");

  // An undefined index inside the table and one beyond it (202) give the same message; the second
  // is matched only by its first sentence.
  EXPECT_EQ(EndStatus([] { Check(5); }), 1);
  EXPECT_EQ(capture.err(),
            "\nPneumatic gas type index 5 is not set."
            "\nYou should define this gas in a PNGD00x submodel of gas properties.\n");
  capture.clear();
  EXPECT_EQ(EndStatus([] { Check(202); }), 1) << "beyond the table";
  EXPECT_NE(capture.err().find("\nPneumatic gas type index 202 is not set."), std::string::npos);
}

// firstgas follows the smallest defined index, 202 then 9, while ngas keeps the largest, so -1 now
// resolves to 9.
TEST_F(GasTable, ASmallerIndexLowersTheFirstGas) {
  DefineVapour();
  EXPECT_EQ(get_gas_struct_()->firstgas, 202);
  sagrpgp_(1000, 700, 1.8e-5, 0.026, "const", 9);
  EXPECT_EQ(get_gas_struct_()->firstgas, 9);
  EXPECT_EQ(get_gas_struct_()->ngas, 202) << "a smaller index leaves the array as it is";
  EXPECT_EQ(Check(-1), 9);
}

// A second definition of 201 prints a warning followed by "Fatal Error" and ends the run with
// status 1.
TEST_F(GasTable, DefiningAnIndexTwiceEndsTheRun) {
  DefineAir();
  EXPECT_EQ(EndStatus([] { qortest::GasRun::DefineAir(); }), 1);
  EXPECT_EQ(capture.err(), "Warning: gas with index 201 is already defined\nFatal Error\n");
}

// Each of the four creating routines refuses an index below 1 with a message ending ": gas indices
// start at 1."; the full wording is checked once, for sagcgp_.
TEST_F(GasTable, IndicesBelowOneAreRefusedByEveryCreatingDefinition) {
  const std::vector<std::pair<const char *, std::function<void()>>> calls = {
      {"sagcgp_(0)", [] { sagcgp_(0); }},
      {"sagrpgp_(-3)", [] { sagrpgp_(1000, 700, 1e-5, 0.02, "x", -3); }},
      {"sagrgp_(0)", [] { sagrgp_(qortest::kAirData.data(), "air", 0); }},
      {"sagsetuserd_(0)", [] { sagsetuserd_(0); }},
  };
  for (const auto &[what, call] : calls) {
    capture.clear();
    EXPECT_EQ(EndStatus(call), 1) << what;
    EXPECT_NE(capture.err().find(": gas indices start at 1.\n"), std::string::npos) << what;
  }
  capture.clear();
  EXPECT_EQ(EndStatus([] { sagcgp_(0); }), 1);
  EXPECT_EQ(capture.err(), "\nInvalid pneumatic gas index 0: gas indices start at 1.\n");
}

// before is a copy of gas 201, pointers included. After DefineVapour grows the array to 202
// entries, the pointer fields must still be equal and the 10 constants and 14 cp coefficients they
// lead to unchanged, so these values do not move with the array.
TEST_F(GasTable, GrowingKeepsEarlierGasesAndTheAddressesOfTheirValues) {
  DefineAir();
  GasStruct before = Gas(201);
  const std::vector<double> constants(before.constblock, before.constblock + 10);
  const std::vector<double> coefficients(before.cpblock, before.cpblock + 14);
  DefineVapour();
  const GasStruct &after = Gas(201);
  EXPECT_STREQ(after.name, "air");
  for (double *GasStruct::*field : {&GasStruct::r, &GasStruct::mmol, &GasStruct::mu0,
                                    &GasStruct::mua, &GasStruct::mub, &GasStruct::muc,
                                    &GasStruct::lam0, &GasStruct::lama, &GasStruct::lamb,
                                    &GasStruct::lamc, &GasStruct::cpcoef})
    EXPECT_EQ(after.*field, before.*field);
  EXPECT_EQ(std::vector<double>(after.constblock, after.constblock + 10), constants);
  EXPECT_EQ(std::vector<double>(after.cpblock, after.cpblock + 14), coefficients);
  EXPECT_EQ(after.tref, before.tref);
  EXPECT_EQ(after.cpdeg, before.cpdeg);
  EXPECT_EQ(after.valtmax, before.valtmax);
  EXPECT_STREQ(Gas(202).name, "watervapour");
  EXPECT_EQ(get_gas_struct_()->ngas, 202);
}

// The real-gas record appears with the first created gas, its three caches at -100, and its gases
// pointer is updated after the growth to 202 entries. rg2compcnum_struct_ stores and returns the
// pointer it is given.
TEST_F(GasTable, EveryCreationHandsTheGasArrayToTheRealGasRecord) {
  EXPECT_EQ(RealGasRecord(), nullptr);
  sagrpgp_(1000, 700, 1e-5, 0.02, "small", 3);
  ASSERT_NE(RealGasRecord(), nullptr);
  EXPECT_EQ(RealGasRecord()->gases, get_gas_struct_()->gases);
  EXPECT_EQ(RealGasRecord()->cachep, -100.0);
  EXPECT_EQ(RealGasRecord()->cachet, -100.0);
  EXPECT_EQ(RealGasRecord()->cachegas, -100);
  DefineVapour();  // the array grows and may move
  EXPECT_EQ(RealGasRecord()->gases, get_gas_struct_()->gases);
  GasCnumEntry entry{};
  EXPECT_EQ(rg2compcnum_struct_(&entry), &entry);
  EXPECT_EQ(RealGasRecord()->cnumtable, &entry);
}

// After endRun both slots are empty and 201 reads as undefined, so defining it again raises no
// duplicate error and builds a table of 201 entries. QorCallAtEnd(0) returns 0 and empties the
// slots the same way.
TEST_F(GasTable, TheEndOfTheRunEmptiesBothSlotsAndTheNextRunStartsAfresh) {
  DefineAir();
  DefineVapour();
  run.endRun();
  EXPECT_EQ(Slot("PN_Gas_Props"), nullptr);
  EXPECT_EQ(Slot("PN_Real_Gas_Props"), nullptr);
  EXPECT_EQ(sagval_(std::data({201})), 0);
  DefineAir();
  EXPECT_EQ(sagval_(std::data({201})), 1);
  EXPECT_EQ(get_gas_struct_()->ngas, 201);
  EXPECT_EQ(RealGasRecord()->gases, get_gas_struct_()->gases);
  EXPECT_EQ(QorCallAtEnd(0), 0);
  EXPECT_EQ(Slot("PN_Gas_Props"), nullptr);
  EXPECT_EQ(Slot("PN_Real_Gas_Props"), nullptr);
}

// Both side tables are the caller's stack objects; the table only keeps their addresses.
TEST_F(GasTable, SideTablesAreHandedOverAndForgottenAtTheEnd) {
  GasCnumEntry cnum{};
  GasMixtEntry mixt{};
  EXPECT_EQ(sag2compcnum_struct_(&cnum), &cnum);
  EXPECT_EQ(sag2compmixt_struct_(&mixt), &mixt);
  EXPECT_EQ(get_gas_struct_()->cnumtable, &cnum);
  EXPECT_EQ(get_gas_struct_()->mixttable, &mixt);
  run.endRun();  // must not free what the provider owns (sanitizer build)
  EXPECT_EQ(Slot("PN_Gas_Props"), nullptr);
}

// sagtyp_ gives 0 for a gas as defined, 1 once sagseteosuserd_ sets eos to 99 on a gas whose
// userdef is 0, and 2 for a gas made by sagsetuserd_, whatever its eos.
TEST_F(GasTable, TypeOfAGas) {
  DefineAir();
  EXPECT_EQ(Type(201), 0);
  sagsetuserd_(7);
  EXPECT_EQ(Type(7), 2);
  sagseteosuserd_(201);
  EXPECT_EQ(Gas(201).eos, 99);
  EXPECT_EQ(Gas(201).userdef, 0);
  EXPECT_EQ(Type(201), 1);
  sagseteosuserd_(7);
  EXPECT_EQ(Type(7), 2) << "user-defined whatever its code";
  EXPECT_EQ(EndStatus([] { Type(5); }), 1);
  EXPECT_EQ(capture.err(),
            "\nPneumatic gas type index 5 is not set."
            "\nYou should define this gas in a PNGD00x submodel of gas properties.\n");
}

// These three routines only change an existing gas; index 30 lies inside the 201-entry table but
// is undefined, so each ends the run with the check message.
TEST_F(GasTable, CallsOnAGasNeverCreatedEndTheRunWithTheCheckMessages) {
  DefineAir();
  const double polynomial[19] = {};
  const std::vector<std::pair<const char *, std::function<void()>>> calls = {
      {"sagrjf_", [&] { sagrjf_(polynomial, 30); }},
      {"sagrpavp_", [] { sagrpavp_("2*T", std::data({30})); }},
      {"sagseteosuserd_", [] { sagseteosuserd_(30); }},
  };
  for (const auto &[what, call] : calls) {
    capture.clear();
    EXPECT_EQ(EndStatus(call), 1) << what;
    EXPECT_EQ(capture.err(),
              "\nPneumatic gas type index 30 is not set."
              "\nYou should define this gas in a PNGD00x submodel of gas properties.\n")
        << what;
  }
}

// ---- definitions -----------------------------------------------------------

TEST_F(GasTable, ConstantPropertyGas) {
  // With 1000 and 700 the gas constant comes out as 300 and the molar mass as 8.3145 / 300. Both
  // coefficient sets hold only a0 = 1000 / 300 = 10/3, so the degree is 0.
  GasStruct *g = sagrpgp_(1000, 700, 1.8e-5, 0.026, "const", 9);
  EXPECT_EQ(g, &Gas(9));
  EXPECT_STREQ(g->name, "const");
  EXPECT_DOUBLE_EQ(*g->r, 300.0);
  EXPECT_DOUBLE_EQ(*g->mmol, 8.3145 / 300.0);
  EXPECT_DOUBLE_EQ(g->cpcoef[0], 10.0 / 3.0);
  EXPECT_DOUBLE_EQ(g->cpcoef[7], 10.0 / 3.0);
  for (int k : {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13}) EXPECT_EQ(g->cpcoef[k], 0.0) << k;
  EXPECT_EQ(g->cpdeg, 0);
  EXPECT_EQ(g->defkind, 1);
  EXPECT_EQ(g->eos, 0);
  EXPECT_EQ(g->valtmin, 100.0);
  EXPECT_EQ(g->valtmax, 1000.0);
  EXPECT_EQ(g->cptmid, 10.0);
  EXPECT_EQ(g->eostmax, 1000.0);
  EXPECT_EQ(g->avpexpr, -1);
  EXPECT_EQ(g->eoscoef, nullptr);

  // sagrpgp3_ takes the bounds 50 and 700 explicitly and uses them for both the validity and the
  // cp range; the name is built from the index.
  g = sagrpgp3_(1000, 700, 1.8e-5, 0.026, 50, 700, 12);
  EXPECT_STREQ(g->name, "gas with index = 12");
  EXPECT_EQ(g->valtmin, 50.0);
  EXPECT_EQ(g->cptmin, 50.0);
  EXPECT_EQ(g->valtmax, 700.0);
  EXPECT_EQ(g->cptmax, 700.0);
  EXPECT_EQ(g->eostmin, 100.0) << "the equation of state keeps its own domain";
}

// A viscosity of 0 through sagrpgp_, or -1e-5 through sagrgp_, ends the run during the definition;
// this message has no final newline.
TEST_F(GasTable, ANonPositiveViscosityEndsTheRun) {
  EXPECT_EQ(EndStatus([] { sagrpgp_(1000, 700, 0.0, 0.026, "const", 11); }), 1);
  EXPECT_EQ(capture.err(),
            "\nError in pneumatic data of gas 11.\n"
            "\nAbsolute viscosity should be greater than zero.");
  capture.clear();
  std::array<double, 18> data = qortest::kAirData;
  data[5] = -1e-5;
  EXPECT_EQ(EndStatus([&] { sagrgp_(data.data(), "air", 13); }), 1);
  EXPECT_EQ(capture.err(),
            "\nError in pneumatic data of gas 13.\n"
            "\nAbsolute viscosity should be greater than zero.");
}

// sagrgp_ expands cp0 (ca + cb dT + cc dT^2) into powers of T; the degree
// drops while the highest coefficient is exactly 0.
TEST_F(GasTable, TemperatureLawExpansionAndDegree) {
  struct Case {
    double ca, cb, cc;
    int degree;
    const char *why;
  };
  // In the last case cb = 2 * 1e-7 * 300 = 6e-5. Expanding cp0 (ca + cb (T - T0) + cc (T - T0)^2)
  // gives a T coefficient proportional to cb - 2 cc T0 = 0, yet the T^2 term keeps the degree at
  // 2.
  const Case cases[] = {
      {0.989135, 0.000210493, -1.09872e-8, 2, "dry air of the moist-air library"},
      {1.2, 0.0, 0.0, 0, "constant cp: c0 = cp0 ca / r, c5 = 0"},
      {1.0, 0.001, 0.0, 1, "linear cp"},
      {1.0, 2.0 * 1e-7 * 300.0, 1e-7, 2, "cb = 2 cc T0: no linear term, degree stays 2"},
  };
  int n = 20;
  for (const Case &c : cases) {
    std::array<double, 18> data = qortest::kAirData;
    data[9] = c.ca;
    data[10] = c.cb;
    data[11] = c.cc;
    const GasStruct *g = sagrgp_(data.data(), "law", ++n);
    EXPECT_EQ(g->cpdeg, c.degree) << c.why;
    EXPECT_EQ(g->defkind, 2);
    EXPECT_EQ(g->cptmid, 10.0);
    const double *a = g->cpcoef;
    for (int k = 0; k < 7; ++k) EXPECT_EQ(a[k], a[7 + k]) << "lower set repeats the upper";
    // The gas constant, cp0 and T0 of the air data, which each case keeps apart from ca, cb and
    // cc.
    const double r = 287.01, cp0 = 1004.9, t0 = 300.0;
    // h(T0) = cp0 ca T0 and cp(T0) = cp0 ca, by construction of the law.
    EXPECT_NEAR(r * (a[5] + a[0] * t0 + a[1] * t0 * t0 / 2 + a[2] * t0 * t0 * t0 / 3),
                cp0 * c.ca * t0, 1e-9 * cp0 * t0)
        << c.why;
    EXPECT_NEAR(r * (a[0] + a[1] * t0 + a[2] * t0 * t0), cp0 * c.ca, 1e-12 * cp0) << c.why;
    // For ca 1.2 this is a0 = 1004.9 * 1.2 / 287.01 ≈ 4.2016, with no enthalpy offset.
    if (c.degree == 0) {
      EXPECT_DOUBLE_EQ(a[0], cp0 * c.ca / r);
      EXPECT_NEAR(a[5], 0.0, 1e-12);
    }
    if (c.cb == 2.0 * c.cc * t0 && c.cc != 0.0) {
      EXPECT_NEAR(a[1], 0.0, 1e-18) << c.why;
    }
  }
}

// Nitrogen critical data: M 0.0280134 kg/mol, Tc 126.2 K, pc 3.3958e6 Pa,
// acentric factor 0.0372.
TEST_F(GasTable, CubicCoefficientsByEquationOfState) {
  // Molar mass, Tc, pc and acentric factor, then 60 K and 2000 K, which reappear as valtmin and in
  // the printed domain of the equation of state.
  const double critical[6] = {0.0280134, 126.2, 3.3958e6, 0.0372, 60.0, 2000.0};
  double polynomial[19] = {1e5, 298.15, 200, 3000, 1000};
  polynomial[5] = polynomial[12] = 3.5;
  const double laws[18] = {0, 1e5, 300, 1040, 0, 1.78e-5, 0.026, 60, 2000};
  // r = 8.3145 / 0.0280134 ≈ 296.804, the value the gas must report.
  const double r = 8.3145 / 0.0280134, tc = 126.2, pc = 3.3958e6, w = 0.0372;
  struct Case {
    int eos;
    double a, b, m, tolerance;
    const char *source;
  };
  // Codes 2 to 4 follow closed formulas to 1e-14. The van der Waals row is a rounded hand value,
  // so it gets 1e-5. Code 5 expects zeros for a, b and m with zero tolerance.
  const Case cases[] = {
      {1, 174.301, 0.00137879, 0.0, 1e-5, "van der Waals values worked for nitrogen"},
      {2, 0.42748024 * r * r * tc * tc * std::sqrt(tc) / pc, 0.08664035 * r * tc / pc, 0.0,
       1e-14, "Redlich-Kwong"},
      {3, 0.42748024 * r * r * tc * tc / pc, 0.08664035 * r * tc / pc,
       0.48 + 1.574 * w - 0.176 * w * w, 1e-14, "Soave-Redlich-Kwong"},
      {4, 0.457235583 * r * r * tc * tc / pc, 0.07779607 * r * tc / pc,
       0.37464 + 1.54226 * w - 0.26992 * w * w, 1e-14, "Peng-Robinson"},
      {5, 0.0, 0.0, 0.0, 0.0, "no such equation: zeros"},
  };
  int n = 40;
  for (const Case &c : cases) {
    ++n;
    capture.clear();
    sagrrgp_("nitrogen", critical, polynomial, laws, &c.eos, &n);
    const GasStruct &g = Gas(n);
    EXPECT_EQ(g.eos, c.eos);
    EXPECT_NEAR(*g.r, 296.804, 1e-3);
    ASSERT_NE(g.eoscoef, nullptr);
    EXPECT_NEAR(g.eoscoef[0], c.a, c.tolerance * std::fabs(c.a)) << c.source;
    EXPECT_NEAR(g.eoscoef[1], c.b, c.tolerance * std::fabs(c.b)) << c.source;
    EXPECT_NEAR(g.eoscoef[2], c.m, 1e-14) << c.source;
    EXPECT_EQ(g.eoscoef[3], 126.2) << "Tc for every code";
    EXPECT_EQ(g.cpdeg, 4);
    EXPECT_EQ(g.defkind, 0);
    EXPECT_EQ(g.valtmin, 60.0);
    EXPECT_EQ(g.tref, 300.0);
    // The domain goes to standard output with each temperature right-aligned in six characters.
    EXPECT_EQ(capture.out(), "\nEoS validity domain for real gas " + std::to_string(n) +
                                 ": [Tmin =     60 K ; Tmax =   2000 K]\n");
  }
}

// A 600-character name keeps its first 519 characters; a null name is stored as empty.
TEST_F(GasTable, NamesAreCutToTheFieldAndANullNameIsEmpty) {
  const std::string longName(600, 'n');
  const GasStruct *g = sagrpgp_(1000, 700, 1e-5, 0.02, longName.c_str(), 1);
  EXPECT_EQ(std::string(g->name), longName.substr(0, 519));
  g = sagrpgp_(1000, 700, 1e-5, 0.02, nullptr, 2);
  EXPECT_STREQ(g->name, "");
}

// sagrpavp_ turns "2*T+1" into a string object of T and stores its id, so evaluating it at T = 10
// gives 21. An unreadable file returns 0, sets avpexpr back to -1 and prints a warning.
TEST_F(GasTable, StringObjectOfTemperature) {
  sagrpgp_(1000, 700, 1e-5, 0.02, "g", 4);
  EXPECT_EQ(sagrpavp_("2*T+1", std::data({4})), 1);
  EXPECT_GE(Gas(4).avpexpr, 0);
  double T = 10.0, value = 0.0;
  int id = Gas(4).avpexpr;
  EXPECT_EQ(streval_(&id, &T, &value), 1);
  EXPECT_DOUBLE_EQ(value, 21.0);
  capture.clear();
  const std::string missing = (run.directory() / "no_such_table.txt").string();
  EXPECT_EQ(sagrpavp_(missing.c_str(), std::data({4})), 0);
  EXPECT_EQ(Gas(4).avpexpr, -1);
  EXPECT_NE(capture.err().find("\nWarning: Did not manage to read file " + missing + ".\n"),
            std::string::npos);
}

}  // namespace
