// The thermal-solid registry: numbering, refused registrations, lookups and
// their fatal ends, the spline and string-object registrations, and the life
// of the registry from run to run.
#include <gmock/gmock.h>

#include "solid_test_support.h"

namespace qortest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Passing index -1 asks only for the registry of the current system, not for a particular solid.
TH_Material *Registry() {
  int index = -1;
  return GetAndCheckTHSystem(&index);
}

// solidRecord maps a solid index to its 1-based position in registration order: 7 -> 1 and 3 -> 2.
// records is 0-based, so solid 3 lives at records[1].
TEST_F(SolidTest, SolidsAreNumberedInRegistrationOrderAndRefusalsKeepTheFirst) {
  ASSERT_EQ(RegisterConstants(7800, 500, 15, -50, 500, 7), 0);
  ASSERT_EQ(RegisterConstants(2700, 900, 200, -50, 500, 3), 0);
  EXPECT_EQ(Rho(20, 3), 2700);
  EXPECT_EQ(Rho(20, 7), 7800);
  TH_Material *registry = Registry();
  EXPECT_EQ(registry->solidRecord[7], 1);
  EXPECT_EQ(registry->solidRecord[3], 2);
  EXPECT_EQ(registry->nRecords, 2);
  int three = 3;
  EXPECT_EQ(GetAndCheckTHSolid(&three), &registry->records[1]);

  struct Refused {
    int index;
    const char *message;
  } const refused[] = {
      {100, "\nSolid type index (100) must be in range [1..99].\n"},
      {0, "\nSolid type index (0) must be in range [1..99].\n"},
      {-1, "\nSolid type index (-1) must be in range [1..99].\n"},
      {7, "\nSolid type index 7 is already defined.\n"},
  };
  // Each refusal covers an index outside [1..99] or one already defined. It returns -1 with its
  // message and adds no record, so solid 7 and the count of 2 remain.
  for (const Refused &r : refused) {
    capture.clear();
    EXPECT_EQ(RegisterConstants(1000, 100, 1, -50, 500, r.index), -1) << r.index;
    EXPECT_EQ(err(), r.message);
  }
  EXPECT_EQ(Rho(20, 7), 7800);  // the first solid 7 stays
  EXPECT_EQ(Registry()->nRecords, 2);
}

TEST_F(SolidTest, IndexMinusOneResolvesToTheSolidOfTheFirstRecord) {
  ASSERT_EQ(RegisterConstants(7800, 500, 15, -50, 500, 7), 0);
  ASSERT_EQ(RegisterConstants(2700, 900, 200, -50, 500, 3), 0);
  // An index of -1 is rewritten in place to the index of the first record, 7. This happens for a
  // direct lookup and for srhoti_ alike.
  int index = -1;
  ThSolidProp *solid = GetAndCheckTHSolid(&index);
  EXPECT_EQ(index, 7);
  EXPECT_EQ(solid->rho0, 7800);
  index = -1;
  EXPECT_EQ(srhoti_(std::array{20.0}.data(), &index), 7800);
  EXPECT_EQ(index, 7);
}

TEST_F(SolidTest, IndexMinusOneWithoutAnActiveSolidEndsTheRun) {
  // Index 100 is refused, but the registry already exists with zero records. A -1 lookup then has
  // no first record to resolve to and ends the run.
  ASSERT_EQ(RegisterConstants(7800, 500, 15, -50, 500, 100), -1);  // registry, no solid
  capture.clear();
  int index = -1;
  EXPECT_EQ(ExitStatusOf([&] { GetAndCheckTHSolid(&index); }), 1);
  EXPECT_THAT(err(), HasSubstr("\n0 Solid are defined but none of them is active. \nTHIS SHOULD "
                               "NOT HAPPEN, please contact support."));
}

TEST_F(SolidTest, LookupsOfSolidsNotRegisteredEndTheRun) {
  ASSERT_EQ(RegisterConstants(7800, 500, 15, -50, 500, 7), 0);
  struct Case {
    int index;
    const char *message;
  } const cases[] = {
      {5, "\nSolid 5 not set. You should define\nthis solid in a TH SOLID submodel THSDx."},
      {150, "\nSolid 150 not set. You should define\nthis solid in a TH SOLID submodel THSDx."},
      {0, "\nSolid 0 not set. You should define"},
      {-7, "\nSolid -7 not set. You should define"},
  };
  // Any index without a record ends the run with status 1, whether it is out of range (0, -7, 150)
  // or simply unset (5). The checks match only the message's first line for 0 and -7.
  for (const Case &c : cases) {
    capture.clear();
    EXPECT_EQ(ExitStatusOf([&] { Rho(20, c.index); }), 1) << c.index;
    EXPECT_THAT(err(), HasSubstr(c.message)) << c.index;
  }
  // Every entry point looks the solid up.
  int five = 5;
  // Every listed entry point, mass and energy totals included, looks the solid up first, so each
  // one ends the run for the unset solid 5.
  double T = 20;
  double mass = 1;
  double energy = 0;
  EXPECT_EQ(ExitStatusOf([&] { scpti_(&T, &five); }), 1);
  EXPECT_EQ(ExitStatusOf([&] { slamti_(&T, &five); }), 1);
  EXPECT_EQ(ExitStatusOf([&] { thsolidcheckt_(&T, &five); }), 1);
  EXPECT_EQ(ExitStatusOf([&] { add_solidmass_(&mass, &five); }), 1);
  EXPECT_EQ(ExitStatusOf([&] { add_solidenergy_(&energy, &five); }), 1);
  EXPECT_EQ(ExitStatusOf([&] { get_solidenergy_(&five); }), 1);
  EXPECT_EQ(ExitStatusOf([&] { thchecksolid_(&five); }), 1);
}

TEST_F(SolidTest, LookupWithoutARegistryEndsTheRun) {
  // With no registry at all, the run ends with a different message, which asks for the solid-data
  // submodel.
  EXPECT_EQ(ExitStatusOf([] { Rho(20, 1); }), 1);
  EXPECT_THAT(err(), HasSubstr("\nSolid Data not set.\nA THSDx submodel (th_solid_data icon) "
                               "should be included in your circuit."));
}

TEST_F(SolidTest, TableSplineSolidsInterpolateTheirFilesWithoutRangeWarnings) {
  const std::string rho = Data("rho_curve.tab"), cp = Data("cp_curve.tab"),
                    lambda = Data("lambda_curve.tab");
  // The first argument chooses the spline kind: 0 is linear and 1 is cubic, and other values are
  // refused. Solid 4 uses linear splines and solid 5 cubic.
  ASSERT_EQ(RegisterThSolidProp1_(0, 1, 1, 1, 1, 0.0, 0.0, 0, rho.c_str(), cp.c_str(),
                                  lambda.c_str(), 4),
            0);
  ASSERT_EQ(RegisterThSolidProp1_(1, 1, 0, 1, 1, 0.0, 0.0, 0, rho.c_str(), cp.c_str(),
                                  lambda.c_str(), 5),
            0);
  // The clear drops any registration output, so only the evaluations' messages are checked below.
  capture.clear();
  // The files hold straight lines: rho 8000 - 0.5 T, cp 400 + 0.2 T,
  // lambda 50 - 0.01 T over 0..400 degC; linear and cubic splines (natural
  // ends) both reproduce a straight line. Its validity range is [0, 0], yet
  // a table solid never warns.
  for (int index : {4, 5}) {
    run.free();
    // Worked values at 150 degC: 8000 - 0.5 x 150 = 7925, 400 + 0.2 x 150 = 430, and 50 - 0.01 x
    // 150 = 48.5.
    EXPECT_NEAR(Rho(150, index), 7925, 1e-9);
    EXPECT_NEAR(Cp(150, index), 430, 1e-9);
    EXPECT_NEAR(Lambda(150, index), 48.5, 1e-9);
  }
  int four = 4;
  EXPECT_EQ(GetAndCheckTHSolid(&four)->modelType, TH_SOLID_SPLINES);
  // intervalReport is already 1 for a table solid, which is consistent with no range warning ever
  // printing for it.
  EXPECT_EQ(GetAndCheckTHSolid(&four)->intervalReport, 1);
  EXPECT_EQ(err(), "");
}

TEST_F(SolidTest, TableSplineRegistrationRefusesBadFilesAndKinds) {
  const std::string rho = Data("rho_curve.tab"), cp = Data("cp_curve.tab"),
                    lambda = Data("lambda_curve.tab"), missing = Data("no_such_curve.tab");
  // The missing cp file refuses the whole registration with -1. The message names only that file,
  // because the density file was valid.
  EXPECT_EQ(RegisterThSolidProp1_(0, 1, 0, 1, 1, 0, 0, 0, rho.c_str(), missing.c_str(),
                                  lambda.c_str(), 1),
            -1);
  EXPECT_THAT(err(), HasSubstr("\nThe specific heat data file '" + missing +
                               "' is not correctly defined.\n"));
  EXPECT_THAT(err(), Not(HasSubstr("density data file")));
  capture.clear();
  EXPECT_EQ(RegisterThSolidProp1_(2, 1, 0, 1, 1, 0, 0, 0, rho.c_str(), cp.c_str(),
                                  lambda.c_str(), 2),
            -1);
  EXPECT_THAT(err(), HasSubstr("\n Choice of linear and cubic splines must be either 0 or 1."));
  capture.clear();
  // Two points cannot make a cubic spline.
  const std::string two = Data("two_points.tab");
  // The cubic kind (1) is given a two-point conductivity file. The refusal names the conductivity
  // data.
  EXPECT_EQ(RegisterThSolidProp1_(1, 1, 0, 1, 1, 0, 0, 0, rho.c_str(), cp.c_str(), two.c_str(),
                                  3),
            -1);
  EXPECT_THAT(err(), HasSubstr("\nCheck thermal conductivity data.\n"));
  // A refused registration after numbering keeps its index taken.
  capture.clear();
  // Index 3 was refused above, yet it is now taken: a later registration under it fails as already
  // defined.
  EXPECT_EQ(RegisterConstants(1, 1, 1, 0, 1, 3), -1);
  EXPECT_EQ(err(), "\nSolid type index 3 is already defined.\n");
}

TEST_F(SolidTest, StringObjectSolidsTakeExpressionsOfTAndTableFiles) {
  const double start[3] = {0, 0, 0}, end[3] = {0, 0, 0};
  const int linear = 1, endMode = 1, cubicEnd = 1, cubicRange = 1;
  const double tMin = -100, tMax = 600;
  const std::string table = Data("lambda_curve.tab");
  // Each property may be an expression of T or a table file. At 100 degC: 7800 - 30 = 7770, 500 +
  // 10 = 510, and the table gives 50 - 1 = 49. T lies inside [-100, 600], so no warning prints.
  ASSERT_EQ(RegisterThSolidProp3_("7800-0.3*T", "500+0.1*T", table.c_str(), "", &linear,
                                  &endMode, &cubicEnd, &cubicRange, start, end, &tMin, &tMax, 4),
            0);
  run.free();
  EXPECT_NEAR(Rho(100, 4), 7770, 1e-9);
  EXPECT_NEAR(Cp(100, 4), 510, 1e-9);
  EXPECT_NEAR(Lambda(100, 4), 49, 1e-9);
  EXPECT_THAT(err(), Not(HasSubstr("Warning")));
}

TEST_F(SolidTest, StringObjectRegistrationTriesAllThreeAndNamesTheBadOne) {
  const double start[3] = {0, 0, 0}, end[3] = {0, 0, 0};
  const int cubic = 2, endMode = 1, cubicEnd = 1, cubicRange = 1;
  const double tMin = 0, tMax = 500;
  // All three properties are attempted even after the density fails. Only the bad one is named,
  // and the error names the solid index.
  EXPECT_EQ(RegisterThSolidProp3_("no_such_rho_file.tab", "500+0.1*T", "15", "", &cubic,
                                  &endMode, &cubicEnd, &cubicRange, start, end, &tMin, &tMax, 4),
            -1);
  EXPECT_THAT(err(), HasSubstr("invalid file or expression \"no_such_rho_file.tab\" for density "
                               "of thermal solid 4\n"));
  EXPECT_THAT(err(), Not(HasSubstr("for specific heat")));
  EXPECT_THAT(err(), Not(HasSubstr("for thermal conductivity")));
  // The two good properties were still made.
  int four = 4;
  // The record of the refused solid 4 is still reachable, and it holds valid ids for its two good
  // properties.
  ThSolidProp *solid = GetAndCheckTHSolid(&four);
  EXPECT_GE(solid->cpId, 0);
  EXPECT_GE(solid->lambdaId, 0);

  capture.clear();
  // Both cp and conductivity are bad here, so both appear in the error for solid 5.
  EXPECT_EQ(RegisterThSolidProp3_("7800", "bad((", "also bad((", "", &cubic, &endMode, &cubicEnd,
                                  &cubicRange, start, end, &tMin, &tMax, 5),
            -1);
  EXPECT_THAT(err(), HasSubstr("for specific heat of thermal solid 5\n"));
  EXPECT_THAT(err(), HasSubstr("for thermal conductivity of thermal solid 5\n"));
}

TEST_F(SolidTest, ANewRunStartsFromRecordOneWithWarningsArmedAgain) {
  ASSERT_EQ(RegisterConstants(7800, 500, 15, 0, 500, 7), 0);
  ASSERT_EQ(RegisterConstants(2700, 900, 200, 0, 500, 3), 0);
  run.free();
  Rho(-5, 3);
  EXPECT_THAT(err(), HasSubstr("Minimum temperature has been reached (tMin = 0.000000) using "
                               "solid 3"));
  TH_Material *registry = Registry();
  // The end of run empties the registry, leaving no records and a null array. The registry object
  // itself stays in its property slot.
  QorCallAtEnd(0);
  EXPECT_EQ(registry->nRecords, 0);
  EXPECT_EQ(registry->records, nullptr);

  // Between runs the registry holds no solid.
  capture.clear();
  EXPECT_EQ(ExitStatusOf([] { Rho(20, 7); }), 1);
  EXPECT_THAT(err(), HasSubstr("\nSolid Data not set."));

  capture.clear();
  // Registering again reuses the same registry object, numbered afresh from record 1. Solid 7 now
  // maps to -1.
  ASSERT_EQ(RegisterConstants(2700, 900, 200, 0, 500, 3), 0);
  EXPECT_EQ(Registry(), registry);  // the same record, kept in its slot
  EXPECT_EQ(registry->solidRecord[3], 1);
  EXPECT_EQ(registry->solidRecord[7], -1);
  run.free();
  // Solid 3's minimum warning prints again, so each new run re-arms its announcement.
  Rho(-5, 3);
  EXPECT_THAT(err(), HasSubstr("Minimum temperature has been reached (tMin = 0.000000) using "
                               "solid 3"));
  // The release is registered again for the end of this run.
  QorCallAtEnd(0);
  EXPECT_EQ(registry->nRecords, 0);
}

TEST_F(SolidTest, UnloadingTheModelReleasesTheRegistry) {
  ASSERT_EQ(RegisterConstants(7800, 500, 15, 0, 500, 7), 0);
  const int slot = QorGetPropertyIndex("TH_Material");
  EXPECT_NE(run.system()->propertySlots[slot], nullptr);
  // Unloading the model clears the property slot even when no end of run came first.
  run.unloadModel();  // without an end of run first: the records go too
  EXPECT_EQ(run.system()->propertySlots[slot], nullptr);
}

}  // namespace
}  // namespace qortest
