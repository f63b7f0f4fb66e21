// Host hooks: channel redirection, the results dispatcher, the print function,
// and the variable and size exports.
#include <cmath>
#include <cstring>

#include "demo_fixture.h"

// Declares the C entry point that the data store entry hands out, so the test can call it after
// the redirector is removed and check that it then returns null.
extern "C" void *activatePipeReadingThread(intptr_t handle, int channel);

namespace {

using qortest::DemoRun;

struct Message {
  int channel;
  std::string text;
};

// `base` must stay the first member. The library passes back a pointer to `base`, and the
// callbacks cast it to the whole struct, which works only because a standard-layout struct shares
// its address with its first member.
struct RecordingRedirector {
  ChannelsRedirector base;
  std::vector<Message> messages;
  std::vector<std::pair<intptr_t, int>> pipeRequests;
};

// Stores each message with its channel. The test then treats channel 1 as standard output and
// channel 2 as the error stream.
void Record(ChannelsRedirector *self, int channel, const char *text) {
  reinterpret_cast<RecordingRedirector *>(self)->messages.push_back({channel, text});
}

// Records the request and returns the recorder itself, so a caller of the hook can check that the
// call reached this object.
void *StartPipeReader(ChannelsRedirector *self, intptr_t handle, int channel) {
  auto *r = reinterpret_cast<RecordingRedirector *>(self);
  r->pipeRequests.emplace_back(handle, channel);
  return r;
}

class Redirected : public DemoRun {
 protected:
  // Clearing the redirector before the base tears down keeps the library from holding a pointer to
  // this fixture's member after it is destroyed. Resetting message state afterwards keeps later
  // tests on the default print path.
  void TearDown() override {
    // Forget the object before it goes (this may create the instance; the
    // base unloads it).
    _setChannelsRedirector(nullptr);
    DemoRun::TearDown();
    qor::ResetMessageState();
  }
  // The callbacks fill the base in its declared order. The second slot is left null.
  RecordingRedirector redirector{{&Record, nullptr, &StartPipeReader}, {}, {}};
};

TEST_F(Redirected, EveryMessageOfARunArrivesThroughTheRedirector) {
  // Installing returns a data store entry, so a null result means nothing was installed.
  ASSERT_NE(_setChannelsRedirector(&redirector.base), nullptr);
  RunToOne();
  ASSERT_EQ(STDSIMTerminate(), 0);
  std::string out, err;
  for (const Message &m : redirector.messages) {
    ASSERT_TRUE(m.channel == 1 || m.channel == 2);
    (m.channel == 1 ? out : err) += m.text;
  }
  // The run's own banner, time and CPU reports all come through the redirector, none through the
  // streams that `capture` watches.
  EXPECT_NE(out.find("Instantiating a system with 3 unknowns.\n"), std::string::npos);
  EXPECT_NE(out.find("Time = 1\n"), std::string::npos);
  EXPECT_NE(out.find("Total CPU time:"), std::string::npos);
  // Nothing reaches the process's own streams through the print function.
  EXPECT_EQ(capture.out(), "");
  EXPECT_EQ(capture.err(), "");
  // An error-stream message arrives on channel 2.
  redirector.messages.clear();
  // A direct `qorfprintf` to stderr is formatted first and then delivered as one message on
  // channel 2.
  qorfprintf(stderr, "problem %d\n", 7);
  ASSERT_EQ(redirector.messages.size(), 1u);
  EXPECT_EQ(redirector.messages[0].channel, 2);
  EXPECT_EQ(redirector.messages[0].text, "problem 7\n");
}

TEST_F(Redirected, LongMessageArrivesOnceAndWhole) {
  ASSERT_NE(_setChannelsRedirector(&redirector.base), nullptr);
  redirector.messages.clear();
  const std::string small = "short";
  // The first, short message sizes the internal buffer small. The 10000-character message must
  // then grow it, and it must still arrive as one message, not two pieces.
  qorfprintf(stdout, "%s", small.c_str());  // the buffer starts small
  const std::string long_text(10000, 'x');
  qorfprintf(stdout, "[%s|%d]", long_text.c_str(), 42);
  ASSERT_EQ(redirector.messages.size(), 2u);
  EXPECT_EQ(redirector.messages[1].text, "[" + long_text + "|42]");
  EXPECT_EQ(redirector.messages[1].channel, 1);
}

TEST_F(Redirected, FileStreamsAreWrittenDirectlyAndNullObjectDropsEverything) {
  ASSERT_NE(_setChannelsRedirector(&redirector.base), nullptr);
  redirector.messages.clear();
  const std::string path = Path(".log");
  std::FILE *file = std::fopen(path.c_str(), "w");
  ASSERT_NE(file, nullptr);
  // A real file bypasses the redirector, and the return value is the byte count: "value 3\n" is 8
  // characters.
  EXPECT_EQ(qorfprintf(file, "value %d\n", 3), 8);
  std::fclose(file);
  EXPECT_EQ(qortest::ReadText(path), "value 3\n");
  EXPECT_TRUE(redirector.messages.empty());

  // Passing null still returns an entry, but from then on output to stdout and stderr is dropped
  // and reports 0 characters.
  ASSERT_NE(_setChannelsRedirector(nullptr), nullptr);
  EXPECT_EQ(qorfprintf(stdout, "dropped\n"), 0);
  EXPECT_EQ(qorfprintf(stderr, "dropped\n"), 0);
  EXPECT_TRUE(redirector.messages.empty());
}

TEST_F(Redirected, PipeReaderHookIsReachableThroughTheDataStore) {
  void *entry = _setChannelsRedirector(&redirector.base);
  ASSERT_NE(entry, nullptr);
  auto *store = static_cast<DataStore *>(entry);
  EXPECT_STREQ(store->name, "Activate_Pipe_Reading_Thread");
  EXPECT_EQ(store->key, 0);
  EXPECT_EQ(QorGetDataStore(GetGlobalSystem(), "Activate_Pipe_Reading_Thread", 0), store->data);
  // The entry's data is the hook's function pointer. Calling it with (77, 2) must reach
  // `StartPipeReader`, which returns the recorder's address.
  auto hook = reinterpret_cast<void *(*)(intptr_t, int)>(store->data);
  EXPECT_EQ(hook(77, 2), &redirector);
  ASSERT_EQ(redirector.pipeRequests.size(), 1u);
  EXPECT_EQ(redirector.pipeRequests[0], (std::pair<intptr_t, int>(77, 2)));
  // Each call adds an entry; the newest is found first.
  void *second = _setChannelsRedirector(&redirector.base);
  EXPECT_NE(second, entry);
  EXPECT_EQ(QorFindDataStore(GetGlobalSystem(), "Activate_Pipe_Reading_Thread", 0), second);
  _setChannelsRedirector(nullptr);
  // With no redirector installed, the pipe reader entry point starts nothing and returns null.
  EXPECT_EQ(activatePipeReadingThread(1, 1), nullptr);
}

// Collects a copy of each record handed to `Dispatch`, one vector per record.
struct CountingDispatcher {
  ResultsDispatcher base;
  std::vector<std::vector<double>> records;
};

void Dispatch(ResultsDispatcher *self, const double *values, int count) {
  reinterpret_cast<CountingDispatcher *>(self)->records.emplace_back(values, values + count);
}

// Each dispatched record is the time followed by every variable, so its length is
// `QORDEMO_VARIABLES + 1`.
TEST_F(DemoRun, DispatcherReceivesTimeAndEveryVariableAtEachRecord) {
  CountingDispatcher dispatcher{{&Dispatch}, {}};
  ASSERT_EQ(_setProviderHookC(&dispatcher.base), 1);
  RunToOne();
  ASSERT_EQ(STDSIMTerminate(), 0);
  ASSERT_GE(dispatcher.records.size(), 11u);
  EXPECT_EQ(dispatcher.records.front()[0], 0.0);
  EXPECT_EQ(dispatcher.records.back()[0], 1.0);
  for (const auto &record : dispatcher.records) {
    ASSERT_EQ(record.size(), static_cast<size_t>(QORDEMO_VARIABLES + 1));
    // Y0 grows linearly in time, so each record can be checked against start plus rate times its
    // own time, with a relative tolerance.
    const double expected = qortest::kY0Start + qortest::kRate * record[0];
    EXPECT_NEAR(record[1 + QORDEMO_Y0], expected, 1e-12 * expected);
  }
  _setProviderHookC(nullptr);
}

TEST_F(DemoRun, DisplayVariableValuesReadTheInstanceAndFlagBadIndices) {
  RunToOne();
  const int indices[2] = {0, QORDEMO_VARIABLES};
  double values[2] = {0.0, 0.0};
  // One index is one past the last variable. The call returns -1000, still fills the good slot,
  // and writes 1e40 into the bad one.
  EXPECT_EQ(QORGetDisplayVariableValues(2, indices, values), -1000);
  EXPECT_EQ(values[0], GetVar(0));
  EXPECT_NEAR(values[0], qortest::kY0Start + qortest::kRate, 1e-12);
  EXPECT_EQ(values[1], 1e40);
  const int good[3] = {QORDEMO_RATE, QORDEMO_Z, QORDEMO_VARIABLES - 1};
  double three[3];
  EXPECT_EQ(QORGetDisplayVariableValues(3, good, three), 0);
  EXPECT_EQ(three[0], qortest::kRate);
  const int negative[1] = {-1};
  EXPECT_EQ(QORGetDisplayVariableValues(1, negative, values), -1000);
  values[0] = 5.0;
  // A zero count or a null array returns -1 and leaves the output untouched, as the 5.0 shows.
  EXPECT_EQ(QORGetDisplayVariableValues(0, indices, values), -1);
  EXPECT_EQ(values[0], 5.0);
  EXPECT_EQ(QORGetDisplayVariableValues(1, nullptr, values), -1);
  EXPECT_EQ(QORGetDisplayVariableValues(1, indices, nullptr), -1);
}

TEST_F(DemoRun, SizesTemplateVersionAndPortLists) {
  int inputs = -1, outputs = -1, states = -1, implicit = -1;
  EXPECT_EQ(QORGetSizes(&inputs, &outputs, &states, &implicit), 1);
  EXPECT_EQ(inputs, 0);
  EXPECT_EQ(outputs, 0);
  // The demo has no ports, two states, and one implicit unknown.
  EXPECT_EQ(states, 2);
  EXPECT_EQ(implicit, 1);
  states = -1;
  // `QORInitSizes` accepts null for the sizes the caller does not want.
  EXPECT_EQ(QORInitSizes(nullptr, nullptr, &states, nullptr), 1);
  EXPECT_EQ(states, 2);
  EXPECT_EQ(QORGetTemplateVersion(), 100);
  EXPECT_EQ(QORDerivatives(), 1);

  int count = -1;
  char **labels = nullptr;
  EXPECT_EQ(QORModelGetInputVariables(&count, &labels), 0);
  EXPECT_EQ(count, 0);
  EXPECT_NE(labels, nullptr);
  // An empty label list is still allocated, so it must be freed; freeing clears the caller's
  // pointer.
  EXPECT_EQ(QORModelFreeVariableLablesAndUnits(&count, &labels, nullptr), 0);
  EXPECT_EQ(labels, nullptr);
  count = -1;
  EXPECT_EQ(QORModelGetOutputVariables(&count, &labels), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(QORModelFreeVariableLablesAndUnits(&count, &labels, nullptr), 0);
}

TEST(FreeLabels, FreesTheGivenEntriesAndLists) {
  int count = 2;
  auto **labels = static_cast<char **>(std::calloc(2, sizeof(char *)));
  auto **units = static_cast<char **>(std::calloc(2, sizeof(char *)));
  labels[0] = strdup("a");
  labels[1] = strdup("b");
  // A null entry inside the list must be skipped when freeing, and both list pointers end up null.
  units[0] = strdup("m");  // units[1] stays NULL
  EXPECT_EQ(QORModelFreeVariableLablesAndUnits(&count, &labels, &units), 0);
  EXPECT_EQ(labels, nullptr);
  EXPECT_EQ(units, nullptr);
}

TEST(InstallPrint, NullSilencesAndAnyFunctionReceivesEveryMessage) {
  static std::string seen;
  seen.clear();
  // A captureless lambda converts to the function pointer the installer needs, so it writes to a
  // static string. The same function receives both streams, in call order.
  EXPECT_EQ(QORInstallfprintf([](FILE *, const char *format, va_list args) {
              char text[64];
              const int n = std::vsnprintf(text, sizeof text, format, args);
              seen += text;
              return n;
            }),
            1);
  qorfprintf(stderr, "x=%d;", 1);
  qorfprintf(stdout, "y=%d;", 2);
  EXPECT_EQ(seen, "x=1;y=2;");
  // Installing null also succeeds, and afterwards every message is dropped with a 0 return.
  EXPECT_EQ(QORInstallfprintf(nullptr), 1);
  EXPECT_EQ(qorfprintf(stdout, "nothing"), 0);
  // Restores the default print function for the tests that follow.
  qor::ResetMessageState();
}

}  // namespace
