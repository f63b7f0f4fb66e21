// Non-finite times, steps and values handed to the exports: each call is
// refused with its failure status and a message naming the value, before it
// touches the run. A NaN output time used to be stepped to and recorded, an
// infinite one integrated without end.
#include <cmath>
#include <functional>
#include <limits>

#include "demo_fixture.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Refusal {
  const char *label;
  std::function<int()> call;
  int status;       // the export's failure status
  const char *err;  // the whole error output of the call
};

class NonFiniteArguments : public qortest::DemoRun {
 protected:
  // Each call is refused: its status, its message, and the results file as
  // it was before the call.
  void ExpectRefused(const std::vector<Refusal> &refusals) {
    for (const Refusal &r : refusals) {
      capture.clear();
      const std::string before = qortest::ReadText(Path(".results"));
      EXPECT_EQ(r.call(), r.status) << r.label;
      EXPECT_EQ(capture.err(), r.err) << r.label;
      EXPECT_EQ(qortest::ReadText(Path(".results")), before) << r.label;
    }
  }
};

// Before the start-up opens any file: an earlier results file stays.
TEST_F(NonFiniteArguments, StartUpRefusesNonFiniteTimesAndTolerance) {
  const std::string earlier = "an earlier run's results\n";
  Write(".results", earlier);
  ASSERT_EQ(Create(), 0);
  auto init = [](double t0, double interval, double maxStep, double tolerance) {
    return [=] {
      return STDSIMInitModel(t0, interval, maxStep, tolerance, 0, 0, 0, 0, 8, 0, 0, 0, nullptr,
                             nullptr);
    };
  };
  ExpectRefused({
      {"t0 nan", init(kNaN, 0.1, 0.1, 1e-6), 1,
       "STDSIMInitModel: the start time is nan, not a finite number.\n"},
      {"t0 -inf", init(-kInf, 0.1, 0.1, 1e-6), 1,
       "STDSIMInitModel: the start time is -inf, not a finite number.\n"},
      {"interval inf", init(0.0, kInf, 0.1, 1e-6), 1,
       "STDSIMInitModel: the print interval is inf, not a finite number.\n"},
      {"max step nan", init(0.0, 0.1, kNaN, 1e-6), 1,
       "STDSIMInitModel: the maximum step is nan, not a finite number.\n"},
      {"tolerance inf", init(0.0, 0.1, 0.1, kInf), 1,
       "STDSIMInitModel: the tolerance is inf, not a finite number.\n"},
      {"initialize nan", [] { return QORInitializeConditions(kNaN, 0, nullptr); }, 0,
       "QORInitializeConditions: the start time is nan, not a finite number.\n"},
      {"final time nan", [] { return QORSetFinalTime(kNaN); }, 0,
       "QORSetFinalTime: the final time is nan, not a finite number.\n"},
      {"final time inf", [] { return QORSetFinalTime(kInf); }, 0,
       "QORSetFinalTime: the final time is inf, not a finite number.\n"},
      {"global inf", [] { return QORChangeOrAddRealGlobalParamValue("g", kInf); }, 0,
       "QORChangeOrAddRealGlobalParamValue: the value of 'g' is inf, not a finite number.\n"},
      {"parameter nan", [] { return QORSetParam_double(0, kNaN); }, -5,
       "\nThe value nan of parameter 0 is not a finite number.\n"},
  });
  // A host ends the refused run as any failed one; the earlier file stays.
  EXPECT_EQ(STDSIMTerminate(), 0);
  EXPECT_EQ(qortest::ReadText(Path(".results")), earlier);
  // The refused calls left the instance as it was: the run starts and ends.
  capture.clear();
  EXPECT_EQ(Init(), 0) << capture.err();
  EXPECT_EQ(Step(0.1), 0);
  EXPECT_EQ(STDSIMTerminate(), 0);
  double rate = 0.0;
  EXPECT_EQ(QORGetParam_double(0, &rate), 1);
  EXPECT_EQ(rate, qortest::kRate);
}

// A refused step leaves the run where it was; the next finite step goes on.
TEST_F(NonFiniteArguments, StepsRefuseNonFiniteOutputTimes) {
  ASSERT_EQ(Create(), 0);
  ASSERT_EQ(Init(), 0);
  ASSERT_EQ(Step(0.1), 0);
  ExpectRefused({
      {"STDSIMdoAStep2 nan", [this] { return Step(kNaN); }, 1,
       "STDSIMdoAStep2: the output time is nan, not a finite number.\n"},
      {"STDSIMdoAStep2 inf", [this] { return Step(kInf); }, 1,
       "STDSIMdoAStep2: the output time is inf, not a finite number.\n"},
      {"QORdoAStep2 nan", [] { return QORdoAStep2(kNaN, 0, 0, nullptr, nullptr); }, 0,
       "QORdoAStep2: the output time is nan, not a finite number.\n"},
      {"QORdoAStep inf", [] { return QORdoAStep(kInf, 0, 0, nullptr, nullptr); }, 0,
       "QORdoAStep: the output time is inf, not a finite number.\n"},
      {"QOROutputs nan", [] { return QOROutputs(kNaN, 0, nullptr); }, 0,
       "QOROutputs: the output time is nan, not a finite number.\n"},
  });
  EXPECT_EQ(Step(0.2), 0);
  EXPECT_EQ(STDSIMTerminate(), 0);
  const qortest::ResultsFile results = Results();
  ASSERT_FALSE(results.rows.empty());
  EXPECT_NEAR(results.rows.back()[0], 0.2, 1e-15);
  for (const std::vector<double> &row : results.rows) EXPECT_TRUE(std::isfinite(row[0]));
}

}  // namespace
