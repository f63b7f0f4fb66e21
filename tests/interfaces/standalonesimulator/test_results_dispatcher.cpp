// The host's results dispatcher: records go to its write callback instead of
// the results file, never during stabilising or consistent-start runs.
#include <fstream>
#include <vector>

#include "../../support/outputs_fixture.h"
#include "quentorix_.h"
#include "results_dispatcher.h"

namespace {

struct RecordingDispatcher {
  ResultsDispatcher base;  // first member: the library passes its address
  std::vector<std::vector<double>> records;
};

void Record(ResultsDispatcher *self, const double *values, int count) {
  auto *host = reinterpret_cast<RecordingDispatcher *>(self);
  host->records.emplace_back(values, values + count);
}

struct DispatcherTest : ::testing::Test {
  static constexpr int V = 8;
  qortest::CaptureMessages capture;
  qortest::OutputsModel model{V};
  RecordingDispatcher host{{&Record}, {}};

  void SetUp() override {
    // The residual marks each evaluation in variable 0, so every record shows
    // which output evaluation produced it.
    model.system->slots.residual = [](GlobalSystem *s, double t, double *, double *, double *,
                                      int *) { s->variables[0] = t * 100; };
    capture.clear();
  }
  void TearDown() override { _setProviderHookC(nullptr); }
  void Output(double t) {
    int flag = 1;
    QORResOutput(model.system, t, model.system->y, model.system->yp, &flag);
  }
  int32_t RecordsInFile() {
    std::ifstream in(model.Path(".results"), std::ios::binary);
    int32_t r = -1;
    in.read(reinterpret_cast<char *>(&r), sizeof r);
    return r;
  }
};

TEST_F(DispatcherTest, EachRecordReachesTheHostOnceWithTimeAndAllVariables) {
  EXPECT_EQ(_setProviderHookC(&host.base), 1);
  double t0 = 0.0;
  QorReadFile(model.system, &t0, model.system->y);
  for (int i = 0; i < V; ++i) model.system->variables[i] = i + 0.5;
  Output(1.0);
  Output(2.0);

  ASSERT_EQ(host.records.size(), 2u);
  for (size_t r = 0; r < 2; ++r) {
    const double t = r + 1.0;
    ASSERT_EQ(host.records[r].size(), static_cast<size_t>(V + 1));
    EXPECT_EQ(host.records[r][0], t);
    EXPECT_EQ(host.records[r][1], t * 100);
    for (int i = 1; i < V; ++i) EXPECT_EQ(host.records[r][i + 1], i + 0.5);
  }
  EXPECT_EQ(capture.out(), "Time = 1\nTime = 2\n");
  // The results file is still created, with its header only.
  EXPECT_EQ(RecordsInFile(), 0);
}

TEST_F(DispatcherTest, NothingReachesTheHostDuringSettlingRuns) {
  _setProviderHookC(&host.base);
  double t0 = 0.0;
  QorReadFile(model.system, &t0, model.system->y);
  model.SetSettling(true);
  Output(0.0);
  Output(0.0);
  EXPECT_TRUE(host.records.empty());
  model.SetSettling(false);
  model.SetOutputMode(2);
  Output(1.0);
  EXPECT_EQ(host.records.size(), 1u);
  EXPECT_EQ(capture.out(), "");
}

TEST_F(DispatcherTest, RemovingTheDispatcherSendsRecordsBackToTheFile) {
  _setProviderHookC(&host.base);
  double t0 = 0.0;
  QorReadFile(model.system, &t0, model.system->y);
  Output(1.0);
  EXPECT_EQ(_setProviderHookC(nullptr), 1);
  EXPECT_EQ(GetResultsDispatcher(), nullptr);
  Output(2.0);
  EXPECT_EQ(host.records.size(), 1u);
  EXPECT_EQ(RecordsInFile(), 1);
}

TEST_F(DispatcherTest, NoResultsFlagStopsTheOutputBeforeTheHost) {
  _setProviderHookC(&host.base);
  model.SetNoResults(true);
  double t0 = 0.0;
  QorReadFile(model.system, &t0, model.system->y);
  Output(1.0);
  EXPECT_TRUE(host.records.empty());
  EXPECT_FALSE(std::filesystem::exists(model.Path(".results")));
}

}  // namespace
