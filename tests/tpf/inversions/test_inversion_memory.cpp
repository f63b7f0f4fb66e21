// The caller's memory of the (p, h) and (p, s) inversions through sequences
// of evaluations: unchanged inputs answered from the memory without any
// property evaluation, locked evaluations that read but never write it, the
// first evaluation of a run that ignores it, and the two-phase branch.
#include <gtest/gtest.h>

#include <cstring>

#include "../support/tpf_fixture.h"
#include "tpf/tpf_core.h"

namespace {

using qortest::TpfRun;

using Inversion = void (*)(const double *, const double *, double *, double *, double *,
                           const int *);

class InversionMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(fluid = tpf.RegisterWater(), 1);
    TpfRun::DefaultReference(fluid);
  }
  void Solve(Inversion f, double p, double y, double *memory) {
    f(&p, &y, &v, &T, memory, &fluid);
  }
  static bool Same(const double *a, const double *b) {
    return std::memcmp(a, b, 4 * sizeof(double)) == 0;
  }
  TpfRun tpf;
  int fluid = 0;
  double v = 0, T = 0;
};

// A remembered answer that is no state of water (a negative temperature)
// comes back as it is: the call evaluated nothing.
TEST_F(InversionMemory, UnchangedInputsReturnTheMemory) {
  for (Inversion f : {tpf_ph_to_tv_, tpf_ps_to_tv_}) {
    for (bool locked : {false, true}) {
      double memory[4] = {0.123, -5.0, 1e5, 2.8e6};
      locked ? tpf.run.locked() : tpf.run.free();
      Solve(f, 1e5, 2.8e6, memory);
      EXPECT_EQ(v, 0.123);
      EXPECT_EQ(T, -5.0);
    }
  }
}

// The first evaluation of a run does not read the memory, even when it holds
// the inputs.
TEST_F(InversionMemory, TheFirstEvaluationIgnoresTheMemory) {
  double memory[4] = {0.123, -5.0, 1e5, 2.8e6};
  tpf.run.firstCall();
  Solve(tpf_ph_to_tv_, 1e5, 2.8e6, memory);
  EXPECT_NEAR(tpf_h_(&v, &T, &fluid), 2.8e6, 1e-9 * 2.8e6);
  const double remembered[4] = {v, T, 1e5, 2.8e6};
  EXPECT_TRUE(Same(memory, remembered));
}

// A locked evaluation iterates from the memory and leaves it bit-identical;
// the next free evaluation with the same inputs solves again and writes it.
TEST_F(InversionMemory, LockedEvaluationsNeverWriteIt) {
  struct Case {
    Inversion f;
    double p, y0, y1;
  };
  const Case cases[] = {{tpf_ph_to_tv_, 1e6, 3.0e6, 3.1e6}, {tpf_ps_to_tv_, 1e6, 7000.0, 7100.0}};
  for (const Case &c : cases) {
    double memory[4] = {0, 0, 0, 0};
    tpf.run.firstCall();
    Solve(c.f, c.p, c.y0, memory);
    double before[4];
    std::memcpy(before, memory, sizeof before);

    tpf.run.locked();
    Solve(c.f, c.p, c.y1, memory);
    const double vLocked = v, TLocked = T;
    EXPECT_NE(vLocked, before[0]);
    EXPECT_TRUE(Same(memory, before));

    tpf.run.free();
    Solve(c.f, c.p, c.y1, memory);
    EXPECT_EQ(v, vLocked);
    EXPECT_EQ(T, TLocked);
    const double after[4] = {v, T, c.p, c.y1};
    EXPECT_TRUE(Same(memory, after));
  }
}

// Inside the dome a free evaluation remembers the state but not its inputs,
// so the next call with the same inputs finds the saturated state again; a
// locked one writes nothing.
TEST_F(InversionMemory, TheTwoPhaseBranchWritesOnlyTheState) {
  const double p = 1e5, h = 1.0e6;
  double memory[4] = {0, 0, 0, 0};
  tpf.run.firstCall();
  Solve(tpf_ph_to_tv_, 3e5, 2.0e6, memory);  // inside the dome at 3 bar too
  const double p0 = memory[2], h0 = memory[3];

  tpf.run.locked();
  double before[4];
  std::memcpy(before, memory, sizeof before);
  Solve(tpf_ph_to_tv_, p, h, memory);
  EXPECT_TRUE(Same(memory, before));

  tpf.run.free();
  Solve(tpf_ph_to_tv_, p, h, memory);
  EXPECT_EQ(memory[0], v);
  EXPECT_EQ(memory[1], T);
  EXPECT_EQ(memory[2], p0);
  EXPECT_EQ(memory[3], h0);
}

}  // namespace
