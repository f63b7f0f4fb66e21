// The polynomial water of the moist-air library against a frozen IAPWS-95
// table (tools/make_iapws95_table.py). A fit is not the reference equation:
// these are sanity bounds over 0.5-95 degC and 0.1-50 MPa that catch a wrong
// law, coefficient or unit, not the fit's own error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/thh_run.h"

namespace {

struct Row {
  double p, T, rho, dh, cp, lambda, mu;
};

std::vector<Row> ReadTable() {
  std::ifstream in(QOR_TEST_DATA_DIR "/iapws95_liquid.csv");
  std::vector<Row> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    Row r{};
    char comma;
    fields >> r.p >> comma >> r.T >> comma >> r.rho >> comma >> r.dh >> comma >> r.cp >> comma >>
        r.lambda >> comma >> r.mu;
    if (fields) rows.push_back(r);
  }
  return rows;
}

struct LiquidVsIapws : ::testing::Test, qortest::ThhRun {};

TEST_F(LiquidVsIapws, WaterStaysWithinTheBandsOfTheFit) {
  Water();
  const std::vector<Row> rows = ReadTable();
  ASSERT_EQ(rows.size(), 96u);
  int n = 203;
  // The enthalpy rise from 20 degC along each isobar, which a fit of cp
  // governs; the table's 20 degC row of the isobar gives the reference.
  auto iapwsAt20 = [&](double p) {
    for (const Row &r : rows)
      if (r.p == p && r.T == 20.0) return r.dh;
    ADD_FAILURE() << "no 20 degC row at " << p;
    return 0.0;
  };
  for (Row r : rows) {
    const std::string at = std::to_string(r.p) + " Pa, " + std::to_string(r.T) + " degC";
    auto relative = [](double got, double want) { return std::fabs(got - want) / std::fabs(want); };
    EXPECT_LT(relative(tfrhopti_(&r.p, &r.T, &n), r.rho), 0.003) << "rho at " << at;
    EXPECT_LT(relative(tfcppti_(&r.p, &r.T, &n), r.cp), 0.025) << "cp at " << at;
    EXPECT_LT(relative(tflampti_(&r.p, &r.T, &n), r.lambda), 0.06) << "lambda at " << at;
    EXPECT_LT(relative(tfmupti_(&r.p, &r.T, &n), r.mu), 0.08) << "mu at " << at;
    double T20 = 20.0;
    const double rise = tfhpti_(&r.p, &r.T, &n) - tfhpti_(&r.p, &T20, &n);
    const double iapwsRise = r.dh - iapwsAt20(r.p);
    EXPECT_LE(std::fabs(rise - iapwsRise), 0.015 * std::fabs(iapwsRise)) << "h at " << at;
  }
  // 50 MPa is the characteristic's upper limit: announced once.
  EXPECT_EQ(capture.err(),
            "\nMaximum pressure has been reached for liquid water in environmental moist air\n");
}

}  // namespace
