// One whole Jacobian of the steam network by columns, as the integrator forms
// it at a real state: one base residual with the flag locked, then the 169
// columns one after another on copies of it. What the column entry runs is
// counted by the evaluator's step observer: the calls per run function and
// macro piece, and where the level vessels' port pieces run.
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <set>

#include "circuit/engine/evaluator.h"
#include "support/step_notation.h"
#include "support/steam_base_states.h"
#include "support/steam_columns.h"

namespace {

struct CallRecorder : qorcircuit::StepObserver {
  int column = -1;
  std::map<std::string, int> calls;                      // by function
  std::map<std::string, std::set<int>> portPieceColumns;  // "tpffs00 3": columns
  void OnStep(int kind, int index) override {
    if (kind != QOR_NET_STEP_RUN && kind != QOR_NET_STEP_MACRO) return;
    const std::string function = qortest::CallName(kind, index);
    const int number = qortest::CallNumber(kind, index);
    ++calls[function];
    const size_t macro = function.find("_macro");
    if (macro != std::string::npos && (function.rfind("tpffs00", 0) == 0 || function.rfind("tpfsch00", 0) == 0))
      portPieceColumns[function.substr(0, macro) + " " + std::to_string(number)].insert(column);
  }
};

class OneJacobian : public qortest::SteamBaseState {
 protected:
  // The 169 columns after one base residual, as ddajac calls them; the
  // recorder sees only the columns.
  void FormByColumns(CallRecorder &recorder) {
    const size_t n = y_.size();
    std::vector<double> base(n), rows(n), y = y_, yp = yp_;
    int ires = 1;
    descriptor->res(GetGlobalSystem(), t_, y.data(), yp.data(), base.data(), &ires);
    qorcircuit::SetStepObserver(&recorder);
    for (int c = 0; c < int(n); ++c) {
      const double del = (y[c] + 1e-7 * std::max(1.0, std::fabs(y[c]))) - y[c];
      y[c] += del;
      yp[c] += 10.0 * del;
      rows = base;
      recorder.column = c;
      descriptor->Jres(GetGlobalSystem(), t_, y.data(), yp.data(), rows.data(), c);
      y[c] = y_[c];
      yp[c] = yp_[c];
    }
    qorcircuit::SetStepObserver(nullptr);
  }
};

TEST_P(OneJacobian, CallsEachRunFunctionItsStatedNumberOfTimes) {
  ASSERT_TRUE(Reach()) << err();
  // The state the calls are counted at: the collector's controller held on
  // its limit by the setpoint step.
  ASSERT_NE(*qortest::IntStore("PID001", 9), 0);
  CallRecorder recorder;
  FormByColumns(recorder);
  int all = 0;
  for (const auto &[function, count] : recorder.calls) all += count;
  EXPECT_EQ(all, 1676);
  std::ifstream in(nettest::Source("tests/circuit/data/columns/jacobian_calls.txt"));
  size_t listed = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string function;
    int count = -1;
    words >> function >> count;
    ++listed;
    EXPECT_EQ(recorder.calls.count(function) ? recorder.calls.at(function) : 0, count) << function;
  }
  EXPECT_EQ(listed, 24u);
  EXPECT_EQ(STDSIMTerminate(), 0);
}

// A vessel's port pieces run in its own two columns and in no other.
TEST_P(OneJacobian, PortPiecesRunOnlyInTheirVesselsColumns) {
  ASSERT_TRUE(Reach()) << err();
  CallRecorder recorder;
  FormByColumns(recorder);
  const std::map<std::string, std::set<int>> stated = {
      {"tpffs00 1", {98, 99}},   {"tpffs00 2", {143, 144}}, {"tpffs00 3", {145, 146}}, {"tpffs00 4", {147, 148}},
      {"tpffs00 5", {149, 150}}, {"tpffs00 6", {164, 165}}, {"tpffs00 7", {166, 167}}, {"tpfsch00 1", {152, 155}}};
  EXPECT_EQ(recorder.portPieceColumns, stated);
  EXPECT_EQ(STDSIMTerminate(), 0);
}

// The lists the model library runs are the ones netgen derives from the
// network data, whose stated listings (columns 98, 100, 113, 152 among them)
// the validator checks step for step.
TEST(SteamColumnTables, AreNetgensColumnLists) {
  const QorNetworkTables &t = *qor_network_quentorix_();
  const qortest::SteamColumns &steam = qortest::SteamColumns::Get();
  ASSERT_EQ(steam.NumColumns(), t.numUnknowns);
  for (int c = 0; c < t.numUnknowns; ++c) {
    std::vector<std::string> compiled, derived;
    for (int s = t.columnStart[c]; s < t.columnStart[c + 1]; ++s)
      compiled.push_back(qortest::StepNotation(t, t.columnSteps[s]));
    for (const qornet::Step &s : steam.Column(c)) derived.push_back(steam.Text(s));
    EXPECT_EQ(compiled, derived) << "column " << c;
  }
}

INSTANTIATE_TEST_SUITE_P(BaseStates, OneJacobian, ::testing::Values(qortest::kBaseStates[1]),
                         qortest::BaseStateName);

}  // namespace
