// A user rank of the MBWR engine loaded from a coefficient file and a
// ";"-separated saturation file: R134a's own coefficients and rows reproduce
// rank 1's equation and curves, and each refusal prints its message, returns
// -1 and leaves the run going; the curve check reports the curves that
// cannot be made.
#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "../../support/coefficient_files.h"
#include "../../support/mbwr_fixture.h"
#include "tpf/eos/mbwr/mbwr_module.h"
#include "tpf/eos/tpf_sat_tables.h"
#include "tpf/tpf_eos.h"

namespace {

using qortest::kR134aM;
using qortest::kR134aRank;
using qortest::kR134aRhoc;
using qortest::kR134aSlot;
using qortest::kR134aStates;
using qortest::kR134aTc;
using qortest::Mbwr;
using qortest::Relative;
using qortest::TpfRun;
using qortest::WriteText;

constexpr int kUserRank = 14;

// The arguments of the loader, R134a's by default; gamma is the reducing
// density of the exponential term as a mass density, sqrt(eps2) M.
struct UserFluid {
  int rank = kUserRank;
  double M = kR134aM;
  double gamma = kR134aRhoc * kR134aM;
  double Tc = kR134aTc;
  double pc = 4056.0;  // kPa
  double rhoc = kR134aRhoc;
  std::string coefficients, saturation;

  int Load() const {
    const int unusedInt = 0;
    const double unused = 0.0;
    return mbwrx_user_init_(&rank, &unusedInt, &M, &gamma, &unused, &unused, &unused, &Tc, &pc,
                            &rhoc, &unused, &unused, &unused, coefficients.c_str(),
                            saturation.c_str());
  }
};

// Rank 1's coefficients as a 1D table of pairs b1 b2, ..., in full precision;
// `extraRows` rows of nonsense follow.
std::string CoefficientText(int extraRows = 0) {
  std::ostringstream text;
  text.precision(17);
  text << "# Table format: 1D\n";
  const tpf::mbwr::CoefficientRow &b = tpf::mbwr::G2[kR134aRank];
  for (int k = 0; k < 16; ++k) text << b[2 * k] << " " << b[2 * k + 1] << "\n";
  for (int k = 0; k < extraRows; ++k) text << 1e6 + k << " " << -1e6 << "\n";
  return text.str();
}

// Rank 1's compiled rows as T; factor p; v_l; v_v, with `columns` columns.
std::string SaturationText(double pressureFactor, int columns = 4) {
  std::ostringstream text;
  text.precision(17);
  for (int i = 0; i < tpf::sat::kR134aMbwrRows; ++i) {
    const double *row = tpf::sat::data_r134a[i];
    const std::array<double, 5> cells = {tpf::sat::temp_r134a[i], pressureFactor * row[0],
                                         row[1], row[2], 7.0};
    for (int c = 0; c < columns; ++c) text << (c > 0 ? " ; " : "") << cells[c];
    text << "\n";
  }
  return text.str();
}

class MbwrUserRank : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(tpf.Start(), 0); }
  // Loads under the error escape; the loader never ends the run.
  int Load(const UserFluid &f) {
    int result = 0;
    EXPECT_EQ(TpfRun::Guard([&] { result = f.Load(); }), 0);
    return result;
  }
  UserFluid R134a(const std::string &name, double pressureFactor = 0.99) {
    UserFluid f;
    f.coefficients = WriteText(tpf, name + ".coef", CoefficientText());
    f.saturation = WriteText(tpf, name + ".sat", SaturationText(pressureFactor));
    return f;
  }
  TpfRun tpf;
};

// R134a's coefficients in rank 14, with rows whose pressures are 0.99 times
// rank 1's: the equation is rank 1's, and the rows are taken as given.
TEST_F(MbwrUserRank, RankOnesDataLoadedAsAUserRankGiveItsEquationAndRows) {
  ASSERT_EQ(Load(R134a("r134a")), 0) << tpf.messages.err();
  EXPECT_EQ(tpf.messages.err(), "");
  int flag = 0;
  mbwrx_validity_error_(&flag, &kUserRank);
  EXPECT_EQ(flag, 1);
  tpf::mbwr::ActivateRank(kR134aRank);  // the built-in twin, to compare with
  for (const auto &s : kR134aStates)
    EXPECT_LT(Relative(Mbwr(&mbwrx_pressure_, s.rho, s.T, kUserRank),
                       Mbwr(&mbwrx_pressure_, s.rho, s.T, kR134aRank)),
              1e-12)
        << s.rho << " " << s.T;
  const TPF_mbwr &r = tpf::mbwr::Record();
  const int id = r.spl_p_t[kUserRank];
  for (int i : {0, 100, 408}) {
    double T = tpf::sat::temp_r134a[i];
    EXPECT_LT(Relative(getspl_(&id, &T), 0.99 * tpf::sat::data_r134a[i][0]), 1e-13) << T;
  }
  // The critical knot comes from the arguments.
  double Tc = kR134aTc;
  EXPECT_LT(Relative(getspl_(&id, &Tc), 4056e3), 1e-13);
}

// Only the first 16 rows of a longer coefficient file are read.
TEST_F(MbwrUserRank, RowsBeyondTheSixteenthAreIgnored) {
  UserFluid f = R134a("long");
  f.coefficients = WriteText(tpf, "long18.coef", CoefficientText(2));
  ASSERT_EQ(Load(f), 0) << tpf.messages.err();
  EXPECT_EQ(tpf::mbwr::G2[kUserRank], tpf::mbwr::G2[kR134aRank]);
  EXPECT_EQ(tpf::mbwr::G2[kUserRank + 1], tpf::mbwr::CoefficientRow{});
}

TEST_F(MbwrUserRank, GammaZeroIsRefusedBeforeAnythingChanges) {
  UserFluid f = R134a("gamma");
  f.gamma = 0.0;
  EXPECT_EQ(Load(f), -1);
  EXPECT_EQ(tpf.messages.err(),
            "\nGamma can not be equal to 0.\n\nUnable to initialize user TPF MBWR.\n");
  EXPECT_EQ(tpf::mbwr::eps2[kUserRank], 0.0);
  EXPECT_EQ(tpf::mbwr::gamma2[kUserRank], 0.0);
  EXPECT_EQ(tpf::mbwr::val_error[kUserRank], 0);
  EXPECT_EQ(tpf::mbwr::G2[kUserRank], tpf::mbwr::CoefficientRow{});
  EXPECT_EQ(tpf::mbwr::Record().spl_p_t[kUserRank], 0);
}

// Each refusal: its message, -1, the run goes on.
TEST_F(MbwrUserRank, RefusedFilesAndArguments) {
  struct Case {
    const char *what;
    void (*change)(UserFluid &, const TpfRun &);
    const char *message;
  };
  const Case cases[] = {
      {"three columns",
       [](UserFluid &f, const TpfRun &t) {
         f.saturation = WriteText(t, "three.sat", SaturationText(1.0, 3));
       },
       "\nUser TPF MBWR saturation data file must contain at least 4 columns.\n"},
      {"no saturation file",
       [](UserFluid &f, const TpfRun &t) { f.saturation = (t.run.directory() / "none").string(); },
       "\nUnable to read user TPF MBWR saturation data.\n"},
      {"no coefficient file",
       [](UserFluid &f, const TpfRun &t) {
         f.coefficients = (t.run.directory() / "none.coef").string();
       },
       "\nUnable to read user TPF MBWR coefficients.\n"},
      {"a zero volume",
       [](UserFluid &f, const TpfRun &t) {
         f.saturation = WriteText(t, "zero.sat", "200 ; 1e4 ; 0 ; 1\n210 ; 2e4 ; 1e-3 ; 0.5\n");
       },
       "must be positive"},
      {"a built-in rank",
       [](UserFluid &f, const TpfRun &) { f.rank = 3; },
       "\nUnable to initialize user TPF MBWR.\n"},
      {"a rank beyond the table",
       [](UserFluid &f, const TpfRun &) { f.rank = 24; },
       "\nUnable to initialize user TPF MBWR.\n"},
      {"no molar mass",
       [](UserFluid &f, const TpfRun &) { f.M = 0.0; },
       "\nUnable to initialize user TPF MBWR.\n"},
  };
  const tpf::mbwr::CoefficientRow builtIn = tpf::mbwr::G2[3];
  for (const Case &c : cases) {
    UserFluid f = R134a(std::string("refused_") + c.what);
    c.change(f, tpf);
    tpf.messages.clear();
    EXPECT_EQ(Load(f), -1) << c.what;
    EXPECT_NE(tpf.messages.err().find(c.message), std::string::npos)
        << c.what << ":\n" << tpf.messages.err();
  }
  // The built-in rank kept its coefficients.
  EXPECT_EQ(tpf::mbwr::G2[3], builtIn);
}

// Pressures that do not rise make the curves against pressure fail: the
// spline service's messages, then the three checked ones, and -1.
TEST_F(MbwrUserRank, CurvesOnPressuresThatDoNotRiseAreReported) {
  std::vector<double> P = {1e5, 2e5, 2e5, 4e5}, T = {250, 260, 270, 280};
  std::vector<double> mean = {800, 790, 780, 770}, sq = {4e5, 3.9e5, 3.8e5, 3.7e5};
  std::vector<double> rl = {1400, 1380, 1360, 1340}, rv = {5, 7, 9, 11};
  int result = 0;
  ASSERT_EQ(TpfRun::Guard([&] {
              result = mbwrx_common_init_(kUserRank, 4, P.data(), T.data(), mean.data(),
                                          sq.data(), rl.data(), rv.data());
            }),
            0);
  EXPECT_EQ(result, -1);
  const std::string err = tpf.messages.err();
  const std::string checked = "\nUnable to create T(P) saturation curve."
                              "\nUnable to create rhom(P) saturation curve."
                              "\nUnable to create drho(P) saturation curve.";
  ASSERT_GE(err.size(), checked.size());
  EXPECT_EQ(err.substr(err.size() - checked.size()), checked) << err;
  EXPECT_GT(err.size(), checked.size()) << "the spline service's own messages come first";
  EXPECT_EQ(err.find("P(T)"), std::string::npos);
}

}  // namespace
