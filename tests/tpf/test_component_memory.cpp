// The component records kept across a Jacobian (runtime/evaluation_memory.h):
// every perturbed evaluation meets the records as the base evaluation left
// them, and the Jacobian leaves them so. Water (slot 9, fluid 1).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runtime/evaluation_memory.h"
#include "support/component_fixture.h"

namespace {

using Bytes = std::vector<unsigned char>;

class ComponentMemory : public qortest::WaterVolumes {
 protected:
  static Bytes Bytes_(int c) {
    Bytes b(sizeof(TpfComponent));
    std::memcpy(b.data(), &Record(c), sizeof(TpfComponent));
    return b;
  }
};

// A vapour volume and a liquid one at their base states. Perturbing the
// vapour's density re-solves it from its last temperature and leaves a new
// one; the next perturbed evaluation meets the base records again, so its
// request of the vapour at the base state is a cache hit with the base
// outputs (not a re-solve from the perturbed temperature), and the finished
// Jacobian leaves both records byte for byte as the base left them.
TEST_F(ComponentMemory, PerturbedEvaluationsMeetTheBaseRecords) {
  const int vapour = NewComponent(), liquid = NewComponent();
  const double p = 1e6, rho = 4.5;
  const qortest::Answer base = Request(vapour, p, rho);
  Request(liquid, 1e5, 996.0);
  const Bytes vapourBase = Bytes_(vapour), liquidBase = Bytes_(liquid);

  qor::JacobianMemoryScope jacobian;
  jacobian.BeforePerturbation();
  Request(vapour, p, rho * (1.0 + 1e-7));
  EXPECT_NE(Record(vapour).T_last, base.T);

  jacobian.BeforePerturbation();
  EXPECT_EQ(Bytes_(vapour), vapourBase);
  Request(liquid, 1e5 * (1.0 + 1e-7), 996.0);
  const qortest::Answer again = Request(vapour, p, rho);
  EXPECT_EQ(again.T, base.T);
  EXPECT_EQ(again.h, base.h);
  EXPECT_EQ(Bytes_(vapour), vapourBase);

  jacobian.Finish();
  EXPECT_EQ(Bytes_(vapour), vapourBase);
  EXPECT_EQ(Bytes_(liquid), liquidBase);
}

// A snapshot of another component list (one component fewer) is never
// written into the present one.
TEST_F(ComponentMemory, AChangedListIsLeftAlone) {
  const int first = NewComponent();
  Request(first, 1e5, 996.0);
  qor::SaveEvaluationMemories();
  const int second = NewComponent();
  Request(first, 1e5, 990.0);
  Request(second, 1e6, 4.5);
  const Bytes firstNow = Bytes_(first), secondNow = Bytes_(second);
  qor::RestoreEvaluationMemories();
  EXPECT_EQ(Bytes_(first), firstNow);
  EXPECT_EQ(Bytes_(second), secondNow);
}

}  // namespace
