// The liquid fluid registry: creation by number, the registrations and their
// record contents, the settings and queries, and the release at the end of a
// run.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/thh_run.h"

namespace {

using qortest::ThhRun;

// Combines the gtest fixture with ThhRun so each test starts a run and uses its helpers.
struct Registry : ::testing::Test, ThhRun {};

TEST_F(Registry, WaterRecordMatchesTheMoistAirCharacteristic) {
  ThFluidProp &w = Water();
  // thcheckind_ returns 1 only for the registered number: its neighbours, zero and negatives give
  // 0.
  for (int n : {202, 204, 0, -1}) EXPECT_EQ(thcheckind_(&n), 0) << n;
  int n = 203;
  EXPECT_EQ(thcheckind_(&n), 1);
  int first = -1;
  // Called with -1, thcheckfluid_ writes the first active fluid number into its argument.
  thcheckfluid_(&first);
  EXPECT_EQ(first, 203);
  EXPECT_EQ(capture.err(), "");

  const THH_Fluid *registry = InitGlobalThhPropsIfNecessary();
  // count follows the highest number registered, 203, while the lower entries stay undefined. The
  // assert below reports each one as fluid k + 1.
  EXPECT_EQ(registry->count, 203);
  EXPECT_EQ(registry->firstActive, 203);
  for (int k = 0; k < 202; ++k) ASSERT_EQ(registry->items[k].defined, 0) << k + 1;

  EXPECT_STREQ(w.name, "water");
  // The format-2 volume at (101300 Pa, 0 degC).
  EXPECT_NEAR(w.rhoRef, 1000.7000869730917, 1e-12 * 1000.7);
  EXPECT_EQ(w.xgDefault, 0.0);  // gas content 0 %
  // vapourDensity is pvaph (50000 Pa) times 0.2 over the gas constant times 273.15 K, which is
  // about 4.4031. The format-200 test expects the same value.
  EXPECT_NEAR(w.vapourDensity, 50000 * 0.2 / (8.3145107 * 273.15), 1e-12);
  // cp coefficients are the characteristic elements scaled by cp0, 4183, with the third and fourth
  // stored in swapped order.
  EXPECT_DOUBLE_EQ(w.cpCoeff[3], -1.836e-12 * 4183);  // element 22 is c4
  EXPECT_DOUBLE_EQ(w.cpCoeff[2], -5.381e-10 * 4183);  // element 23 is c3
  const struct {
    int index;
    double expected;
  } h[] = {{0, 4183.0}, {1, -0.4019863}, {3, 9.398785320641282e-4}, {9, 3.5337341349365395e-23}};
  for (const auto &row : h)
    EXPECT_NEAR(w.hCoeff[row.index], row.expected, 1e-12 * std::fabs(row.expected))
        << "h" << row.index + 1;
  EXPECT_EQ(w.cavModel, 0);
  EXPECT_EQ(w.aeropt, 1);
  EXPECT_EQ(w.tempMode, 1);
  EXPECT_EQ(w.psat, 2.5e8);
  // A plain characteristic leaves every spline and law id at -1.
  EXPECT_EQ(w.gammaSplineId, -1);
  EXPECT_EQ(w.muLawId, -1);
  EXPECT_EQ(w.lambdaLawId, -1);
  EXPECT_EQ(w.isentropicSplineId, -1);
  // After registration, both the checksOff and registering flags are back at 0, and no reference
  // density is pending.
  EXPECT_EQ(registry->checksOff, 0);
  EXPECT_EQ(registry->registering, 0);
  EXPECT_EQ(w.rhoRefPending, 0);
}

TEST_F(Registry, SecondRegistrationOfANumberEndsTheRun) {
  Water();
  // Registering the water characteristic again under 203 ends the run with the duplicate-index
  // message.
  EXPECT_EQ(Register(qortest::WaterCharacteristic(), 203), 1);
  EXPECT_EQ(capture.err(),
            "\nThe same index of fluid (203) is defined in several TFFDx submodels"
            "\nThis should not happen.\n");
}

TEST_F(Registry, CallbackRegistrationThenCharacteristicIsADuplicate) {
  // A callback registration with all pointers null still occupies number 4.
  EXPECT_EQ(
      Status([] { thhpuserd2_(4, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); }),
      0);
  EXPECT_EQ(Register(qortest::WaterCharacteristic(), 4), 1);
  EXPECT_NE(capture.err().find("The same index of fluid (4)"), std::string::npos);
}

TEST_F(Registry, FormatCodeOtherThan2Or20Or200IsRefused) {
  auto c = qortest::WaterCharacteristic();
  // Element 1 holds the format code, and 2.5 matches none of 2, 20 or 200.
  c[1] = 2.5;
  EXPECT_EQ(Register(c, 7), 1);
  EXPECT_EQ(
      capture.err(),
      "\nThe file parameter in submodel TFFDx instance 7\nis not a fluid characteristic file.\n");
}

TEST_F(Registry, Format200TakesOnlyAmbientFormatAndGasBlock) {
  auto c = qortest::WaterCharacteristic();
  // Format 200, with 3 % gas in element 59.
  c[1] = 200.0;
  c[59] = 3.0;
  ASSERT_EQ(Register(c, 7), 0);
  const ThFluidProp &f = Fluid(7);
  EXPECT_EQ(f.ambientTemperature, 20.0);
  EXPECT_EQ(f.format, 200.0);
  // Every liquid-law field stays zero: only element 0 (ambient), the format and the gas block from
  // element 59 on are read.
  EXPECT_EQ(f.p0, 0.0);
  EXPECT_EQ(f.vref, 0.0);
  EXPECT_EQ(f.Tmax, 0.0);
  EXPECT_EQ(f.vCoeff[0], 0.0);
  EXPECT_EQ(f.hCoeff[0], 0.0);
  // The gas content is the percentage times 0.01: 3 becomes 0.03.
  EXPECT_DOUBLE_EQ(f.gasContent, 0.03);
  EXPECT_EQ(f.pvaph, 50000.0);
  EXPECT_EQ(f.vapourLambda, 0.017);
  EXPECT_NEAR(f.vapourDensity, 4.40313599, 1e-8);
  EXPECT_EQ(f.rhoRef, 0.0);
  EXPECT_EQ(f.xgDefault, 0.0);
  EXPECT_EQ(capture.err(), "");
}

// Every element of a format-20 characteristic lands in its field: element k
// holds k + 1000 (the scaling references vref, cp0, lambda0 included).
TEST_F(Registry, Format20LayoutPlacesEveryElement) {
  std::array<double, 71> c{};
  // Element k holds k + 1000, so each stored value names the element it came from.
  for (int k = 0; k < 71; ++k) c[k] = k + 1000.0;
  c[1] = 20.0;
  // Elements 8 to 11 are set to ±1e30.
  c[8] = -1e30;  // keep the reference state inside the limits: no message
  c[9] = 1e30;
  c[10] = -1e30;
  c[11] = 1e30;
  // A volume that stays positive at (101300 Pa, 0 degC): only vref remains.
  for (int k : {12, 13, 14, 15, 16, 26, 27, 28, 29, 30, 31}) c[k] = 0.0;
  ASSERT_EQ(Register(c, 9), 0);
  const ThFluidProp &f = Fluid(9);
  // cp and lambda coefficients are stored scaled by these references, so the rows multiply the
  // expected elements by them.
  const double vref = c[4], cp0 = c[6], lam0 = c[7];
  struct Row {
    const char *field;
    double got;
    double expected;
  };
  // Storage order differs from element order: m1 comes from element 19 after m3 and m4, m2 from
  // element 32, and c4 before c3.
  const Row rows[] = {
      {"p0", f.p0, c[2]},
      {"T0", f.T0, c[3]},
      {"vref", f.vref, c[4]},
      {"mu0", f.mu0, c[5]},
      {"cp0", f.cp0, c[6]},
      {"lambda0", f.lambda0, c[7]},
      {"m3", f.muCoeff[2], c[17]},
      {"m4", f.muCoeff[3], c[18]},
      {"m1", f.muCoeff[0], c[19]},
      {"c1", f.cpCoeff[0], c[20] * cp0},
      {"c2", f.cpCoeff[1], c[21] * cp0},
      {"c4", f.cpCoeff[3], c[22] * cp0},
      {"c3", f.cpCoeff[2], c[23] * cp0},
      {"k1", f.lambdaCoeff[0], c[24] * lam0},
      {"k2", f.lambdaCoeff[1], c[25] * lam0},
      {"m2", f.muCoeff[1], c[32]},
      {"m5", f.muCoeff[4], c[33]},
      {"m15", f.muCoeff[14], c[43]},
      {"k3", f.lambdaCoeff[2], c[44] * lam0},
      {"k11", f.lambdaCoeff[10], c[52] * lam0},
      {"c5", f.cpCoeff[4], c[53] * cp0},
      {"c10", f.cpCoeff[9], c[58] * cp0},
      {"gasContent", f.gasContent, c[59] * 0.01},
      {"polytropicIndex", f.polytropicIndex, c[60]},
      {"invPolytropicIndex", f.invPolytropicIndex, 1.0 / c[60]},
      {"gasViscosity", f.gasViscosity, c[61]},
      {"pvaph", f.pvaph, c[62]},
      {"pvapl", f.pvapl, c[63]},
      {"vapourViscosity", f.vapourViscosity, c[64]},
      {"vapourMolarMass", f.vapourMolarMass, c[65]},
      {"gasDensity", f.gasDensity, c[66]},
      {"gasCp", f.gasCp, c[67]},
      {"vapourCp", f.vapourCp, c[68]},
      {"gasLambda", f.gasLambda, c[69]},
      {"vapourLambda", f.vapourLambda, c[70]},
      {"rhoRef", f.rhoRef, 1.0 / vref},
  };
  // Each field is compared with its element, and the field name is printed on failure.
  for (const Row &r : rows) EXPECT_DOUBLE_EQ(r.got, r.expected) << r.field;
  // Relative volume coefficients: a1 from element 12, a6 from element 26.
  auto c2 = c;
  c2[12] = 1e-9;
  c2[26] = 2e-9;
  c2[31] = 3e-9;
  ASSERT_EQ(Register(c2, 10), 0);
  EXPECT_DOUBLE_EQ(Fluid(10).vCoeff[0], 1e-9 * vref);
  EXPECT_DOUBLE_EQ(Fluid(10).vCoeff[5], 2e-9 * vref);
  EXPECT_DOUBLE_EQ(Fluid(10).vCoeff[10], 3e-9 * vref);
}

TEST_F(Registry, RecordsSurviveGrowthAndFirstActiveIsTheSmallestNumber) {
  auto c = qortest::WaterCharacteristic();
  ASSERT_EQ(Register(c, 3, "three"), 0);
  const THH_Fluid *registry = InitGlobalThhPropsIfNecessary();
  EXPECT_EQ(registry->firstActive, 3);
  c[0] = 55.0;
  // Registering 5 grows the array. Fluid 3's name, ambient temperature and reference density must
  // survive the move.
  ASSERT_EQ(Register(c, 5, "five"), 0);
  EXPECT_EQ(registry->firstActive, 3);
  EXPECT_STREQ(Fluid(3).name, "three");
  EXPECT_EQ(Fluid(3).ambientTemperature, 20.0);
  EXPECT_NEAR(Fluid(3).rhoRef, 1000.7000869730917, 1e-9);
  // A number below the current first active one becomes the new first active, while count stays at
  // the highest number, 5.
  ASSERT_EQ(Register(c, 2, "two"), 0);
  EXPECT_EQ(registry->firstActive, 2);
  EXPECT_EQ(registry->count, 5);
  int first = -1;
  thcheckfluid_(&first);
  EXPECT_EQ(first, 2);
  // The diesel property set follows the array wherever it moved.
  EXPECT_EQ(InitGlobalZwThhPropsIfNecessary()->fluids, registry->items);
}

TEST(RegistryRuns, CheckingAnUndefinedFluidEndsTheRun) {
  struct Case {
    bool createSeven;
    int asked;
    const char *message;
  };
  const Case cases[] = {
      {false, 1,
       "\nThermoFluid Data not set, TH FLUID submodel\nTFFDx should be included in your "
       "circuit.\n"},
      {true, 4,
       "\nThermoFluid 4 not set. You should define\nthis fluid in a TH FLUID submodel TFFDx.\n"},
      {true, 8,
       "\nThermoFluid 8 not set. You should define\nthis fluid in a TH FLUID submodel TFFDx.\n"},
  };
  // Each case gets a fresh run. With no fluid at all the general message appears, and with only 7
  // created, both 4 (in range) and 8 (beyond it) give the per-fluid message.
  for (const Case &k : cases) {
    qortest::ThhRun run;
    if (k.createSeven) {
      ASSERT_EQ(ThhRun::Status([] { thCreateFluidProp(7); }), 0);
    }
    int n = k.asked;
    EXPECT_EQ(ThhRun::Status([&] { thcheckfluid_(&n); }), 1);
    EXPECT_EQ(run.capture.err(), k.message);
  }
}

TEST_F(Registry, FluidNumbersBelowOneAreRefused) {
  const std::string message0 =
      "\nInvalid thermal-hydraulic fluid number 0: fluid numbers start at 1.\n";
  // Every entry point refuses numbers below 1 and ends the run: creation, characteristic,
  // user-mode and callback registration.
  EXPECT_EQ(Status([] { thCreateFluidProp(0); }), 1);
  EXPECT_EQ(capture.err(), message0);
  capture.clear();
  EXPECT_EQ(Register(qortest::WaterCharacteristic(), -1), 1);
  EXPECT_EQ(capture.err(),
            "\nInvalid thermal-hydraulic fluid number -1: fluid numbers start at 1.\n");
  capture.clear();
  EXPECT_EQ(Status([] { tfsetuserd_(0); }), 1);
  EXPECT_EQ(Status([] {
              thhpuserd2_(-3, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
            }),
            1);
  // Nothing was created by the refused calls, so count is still 0.
  EXPECT_EQ(InitGlobalThhPropsIfNecessary()->count, 0);
}

TEST_F(Registry, OverlongNamesAreCutTo263Characters) {
  const std::string longName(300, 'x');
  ASSERT_EQ(Register(qortest::WaterCharacteristic(), 1, longName.c_str()), 0);
  // A 300-character name is kept as its first 263 characters.
  EXPECT_EQ(std::string(Fluid(1).name), longName.substr(0, 263));
  ASSERT_EQ(Register(qortest::WaterCharacteristic(), 2, nullptr), 0);
  // A null name gives an empty string.
  EXPECT_STREQ(Fluid(2).name, "");
}

TEST_F(Registry, RegistrationSwitchesTheChecksBackOnAndEvaluatesOutsideTheLimitsSilently) {
  int on = 1, saved = -1;
  // Passing 1 switches the checks off, as in the range-check tests; saved receives the prior
  // setting, 0.
  displayTHHwarnings_(&on, &saved);
  EXPECT_EQ(saved, 0);
  auto c = qortest::WaterCharacteristic();
  // Element 10 set to 5 puts the 0 degC reference state below Tmin.
  c[10] = 5.0;  // the reference state (0 degC) lies below Tmin
  ASSERT_EQ(Register(c, 1), 0);
  // Registration switches the checks back on. Evaluating the reference state prints nothing and
  // leaves TminWarnGiven at 0.
  EXPECT_EQ(InitGlobalThhPropsIfNecessary()->checksOff, 0);
  EXPECT_EQ(Fluid(1).TminWarnGiven, 0);
  EXPECT_EQ(capture.err(), "");
}

TEST_F(Registry, CallbackAndHookRegistrationsSetTheirDefaults) {
  ThPtCavCallback rho = [](double *, double *, int *, int *) { return 900.0; };
  ThPtCallback cp = [](double *, double *, int *) { return 2000.0; };
  ThNodeHook hook = [](ThhNode *) { return 1.5; };
  // Fluid 1 gets userMode 2 and cavModel 2. Fluid 2 (node hooks) gets userMode 3, fluid 3 gets
  // callbacks, and fluid 4 gets userMode 1 only.
  ASSERT_EQ(Status([&] { thhpuserd_(1, rho, rho, rho, rho, cp, cp, rho, cp, cp); }), 0);
  ASSERT_EQ(Status([&] {
              thhpuserdnode_(2, hook, hook, hook, hook, hook, hook, hook, hook, hook, hook, hook);
            }),
            0);
  ASSERT_EQ(Status([&] { thhpuserd2_(3, rho, rho, cp, cp, rho, cp, cp); }), 0);
  ASSERT_EQ(Status([] { tfsetuserd_(4); }), 0);
  // The three callback registrations share these defaults. Fluid 4, from tfsetuserd_, keeps format
  // 0.
  for (int n : {1, 2, 3}) {
    const ThFluidProp &f = Fluid(n);
    EXPECT_EQ(f.format, 2.0) << n;
    EXPECT_EQ(f.tempMode, 1);
    EXPECT_EQ(f.initTempOption, 1);
    EXPECT_EQ(f.aeropt, 1);
    EXPECT_EQ(f.rhoRef, 1000.0);
    EXPECT_EQ(f.xgDefault, 0.00001);
    EXPECT_EQ(f.psat, 2.5e8);
    EXPECT_EQ(f.pvaph, 50000.0);
    EXPECT_EQ(f.pvapl, 40000.0);
    EXPECT_EQ(f.ambientTemperature, 20.0);
    EXPECT_EQ(f.Tmin, 0.0);
    EXPECT_EQ(f.Tmax, 100.0);
    EXPECT_EQ(f.pmax, 2.5e8);
    EXPECT_EQ(f.p0, 101300.0);
    EXPECT_EQ(f.pmin, 0.0);
  }
  EXPECT_EQ(Fluid(1).userMode, 2);
  EXPECT_EQ(Fluid(1).cavModel, 2);
  EXPECT_EQ(Fluid(1).extraCallback2, rho);
  EXPECT_EQ(Fluid(1).hCallback, cp);
  // sCallback stays null for fluid 1 although thhpuserd_ received nine callbacks.
  EXPECT_EQ(Fluid(1).sCallback, nullptr);
  EXPECT_EQ(Fluid(3).extraCallback1, nullptr);
  EXPECT_EQ(Fluid(3).extraCallback2, nullptr);
  EXPECT_EQ(Fluid(3).muCallback, rho);
  EXPECT_EQ(Fluid(2).userMode, 3);
  EXPECT_EQ(Fluid(2).cavModel, 0);
  for (int slot = 0; slot < THH_NODE_HOOKS; ++slot)
    EXPECT_EQ(Fluid(2).nodeHooks[slot] != nullptr, slot >= 2 && slot <= 12) << slot;
  EXPECT_EQ(Fluid(4).userMode, 1);
  EXPECT_EQ(Fluid(4).format, 0.0);
}

TEST_F(Registry, AerationSettings) {
  ASSERT_EQ(Status([] { thCreateFluidProp(5); }), 0);
  Fluid(5).cavModel = 1;
  int n = 5, option = 3;
  double tA = 1.0, tC = 1.0;
  // With cavModel 1, option 3 is refused with status 2, yet the option is still stored.
  EXPECT_EQ(tfsetaerdyn_(&option, &tA, &tC, &n), 2);
  EXPECT_EQ(capture.err(),
            "Error in tfsetaerdyn.\nIt is not possible to select gas transport and dynamics with "
            "diesel cavitation\nThere is no dissolved air with diesel cavitation option, thus no "
            "dynamics could be considered.\nPlease check your input values for thermal-hydraulic "
            "fluid # 5.\n");
  EXPECT_EQ(tfgetaeropt_(&n), 3);  // the option stays stored

  Fluid(5).cavModel = 2;
  option = 2;
  tA = 0.5;
  tC = 0.25;
  // With cavModel 2 and positive time constants the call returns 0 and stores both constants.
  EXPECT_EQ(tfsetaerdyn_(&option, &tA, &tC, &n), 0);
  EXPECT_EQ(Fluid(5).aerationTimeConstant, 0.5);
  EXPECT_EQ(Fluid(5).cavitationTimeConstant, 0.25);
  capture.clear();
  tA = 0.0;
  tC = 3.0;
  // A zero aeration constant is refused, and the previously stored constants 0.5 and 0.25 stay.
  EXPECT_EQ(tfsetaerdyn_(&option, &tA, &tC, &n), 2);
  EXPECT_EQ(capture.err(),
            "Error in tfsetaerdyn.\nThe aeration and cavitation time constants must be "
            "positivePlease check your input values for thermal-hydraulic fluid # 5.\n");
  EXPECT_EQ(Fluid(5).aerationTimeConstant, 0.5);
  EXPECT_EQ(Fluid(5).cavitationTimeConstant, 0.25);

  // Only fluid 5 exists. The setter returns 2, the getter -1 and tfgetfluid_ null, each naming the
  // number asked for.
  for (int unknown : {4, 6, 0, -1}) {
    capture.clear();
    EXPECT_EQ(tfsetaerdyn_(&option, &tA, &tC, &unknown), 2);
    EXPECT_EQ(capture.err(),
              "Error in tfsetaerdyn.\nImpossible to retrieve thermal-hydraulic "
              "fluid # " +
                  std::to_string(unknown) + "\nPlease check your input value.\n");
    capture.clear();
    EXPECT_EQ(tfgetaeropt_(&unknown), -1);
    EXPECT_EQ(capture.err(),
              "Error in tfgetaeropt.\nImpossible to retrieve thermal-hydraulic "
              "fluid # " +
                  std::to_string(unknown) + "\nPlease check your input value.\n");
    EXPECT_EQ(tfgetfluid_(&unknown), nullptr);
  }
}

TEST_F(Registry, OwnedTextsGrowAndAreCleared) {
  char *text = nullptr;
  EXPECT_EQ(SetCStr(&text, "short"), 0);
  EXPECT_STREQ(text, "short");
  const char *before = text;
  // The shorter text fits the existing buffer, so the pointer is unchanged.
  EXPECT_EQ(SetCStr(&text, "tiny"), 0);  // fits: the buffer is kept
  EXPECT_EQ(text, before);
  EXPECT_STREQ(text, "tiny");
  EXPECT_EQ(SetCStr(&text, "a much longer law text"), 0);
  EXPECT_STREQ(text, "a much longer law text");
  ASSERT_EQ(Status([] { thCreateFluidProp(1); }), 0);
  ThFluidProp &f = Fluid(1);
  // Assigning the buffer to muLawText leaves it to clearThFluid, which sets both texts to null.
  f.muLawText = text;
  ASSERT_EQ(SetCStr(&f.pvaplLawText, "2*T"), 0);
  clearThFluid(&f);
  EXPECT_EQ(f.muLawText, nullptr);
  EXPECT_EQ(f.pvaplLawText, nullptr);
}

// A function-local static outlives each ThhRun, so hook calls made during the end of a run can be
// checked afterwards.
std::vector<int> &FreedFluids() {
  static std::vector<int> freed;
  return freed;
}

TEST(RegistryRuns, EndOfRunReleasesTheRegistryAndCallsFreeHooksWithBothSlots) {
  FreedFluids().clear();
  ThNodeHook guard = [](ThhNode *) { return 0.0; };
  ThFluidFreeHook freeHook = [](int *n) { FreedFluids().push_back(*n); };
  {
    ThhRun first;
    for (int n : {1, 2, 3, 4}) ASSERT_EQ(ThhRun::Status([&] { thCreateFluidProp(n); }), 0);
    // Fluid 1: both slots; 2: free hook only; 3: guard only; 4: both.
    ThhRun::Fluid(1).nodeHooks[0] = guard;
    // The free hook is stored in a node-hook slot through a cast via void(*)().
    ThhRun::Fluid(1).nodeHooks[1] =
        reinterpret_cast<ThNodeHook>(reinterpret_cast<void (*)()>(freeHook));
    ThhRun::Fluid(2).nodeHooks[1] = ThhRun::Fluid(1).nodeHooks[1];
    ThhRun::Fluid(3).nodeHooks[0] = guard;
    ThhRun::Fluid(4).nodeHooks[0] = guard;
    ThhRun::Fluid(4).nodeHooks[1] = ThhRun::Fluid(1).nodeHooks[1];
    ASSERT_EQ(SetCStr(&ThhRun::Fluid(4).muLawText, "T"), 0);
    // The fluids were only created, not registered from a characteristic, and thambt_ gives 0.0.
    EXPECT_EQ(thambt_(), 0.0);
    GlobalSystem *system = first.run.system();
    // Ending the run empties both property slots.
    first.run.endRun();
    EXPECT_EQ(system->propertySlots[QorGetPropertyIndex("THH_Fluid")], nullptr);
    EXPECT_EQ(system->propertySlots[QorGetPropertyIndex("THH_ZW_Props")], nullptr);
  }
  // The free hook ran only for fluids 1 and 4, which have both slot 0 and slot 1 set; neither 2
  // (free hook only) nor 3 (guard only) was passed.
  EXPECT_EQ(FreedFluids(), (std::vector<int>{1, 4}));
}

// thambt_ remembers its fluid across runs, but the next run's registry is
// new: the remembered number is checked again.
TEST(RegistryRuns, AmbientTemperatureFollowsTheFluidsOfEachRun) {
  {
    ThhRun first;
    ThhRun::Water();
    // Element 0 of the water characteristic gives the ambient temperature, 20.
    EXPECT_EQ(thambt_(), 20.0);
  }
  {
    ThhRun second;
    auto c = qortest::WaterCharacteristic();
    c[0] = 35.0;
    ASSERT_EQ(ThhRun::Register(c, 4), 0);
    // The new run's fluid 4 with element 0 set to 35 is used, not the earlier water.
    EXPECT_EQ(thambt_(), 35.0);
  }
}

}  // namespace
