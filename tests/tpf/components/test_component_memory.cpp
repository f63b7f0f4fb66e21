// The component records kept across a Jacobian (runtime/evaluation_memory.h):
// every perturbed evaluation meets the records as the base evaluation left
// them, and the Jacobian leaves them so. Water (slot 9, fluid 1).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runtime/evaluation_memory.h"
#include "../support/component_fixture.h"
#include "tpf/components/component_access.h"

namespace {

using Bytes = std::vector<unsigned char>;

class ComponentMemory : public qortest::WaterVolumes {
 protected:
  static Bytes Bytes_(int c) {
    Bytes b(sizeof(TpfComponent));
    std::memcpy(b.data(), &tpf::ComponentView(c), sizeof(TpfComponent));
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

// A restore puts back what each way of handing a record out for writing
// wrote, byte for byte, whichever record it was and whatever else was read
// in between; the records nothing wrote are as the base left them.
TEST_F(ComponentMemory, EveryWayOfWritingARecordIsPutBack) {
  const double p = 1e6, rho = 4.5;
  const struct {
    const char *what;
    void (*write)(int c, double p, double rho);
  } routes[] = {
      {"a re-solve at a perturbed density",
       [](int c, double p, double rho) { Request(c, p, rho * (1.0 + 1e-7)); }},
      {"a declaration through the checked index (tpf_vol_sum_)",
       [](int c, double, double) {
         const double V = 2.5;
         tpf_vol_sum_(&c, &V);
       }},
      {"the current component of a request served from the cache",
       [](int c, double p, double rho) {
         Request(c, p, rho);
         tpf_get_current_cnum_()->T_last = 1.0;
       }},
      {"the whole list", [](int c, double, double) { tpf_get_first_cnum_()[c].T_last = 1.0; }},
      {"a pressure source",
       [](int c, double p, double rho) {
         double pp = p * 1.01, rr = rho;
         const double T = 500.0;
         int state = 0;
         tpf_psource_(&c, &pp, &rr, &T, &state);
       }},
  };
  const int a = NewComponent(), b = NewComponent(), c = NewComponent();
  for (const auto &route : routes) {
    SCOPED_TRACE(route.what);
    Request(a, p, rho);
    Request(b, 1e5, 996.0);
    Request(c, 2e6, 9.0);
    const Bytes aBase = Bytes_(a), bBase = Bytes_(b), cBase = Bytes_(c);
    qor::JacobianMemoryScope jacobian;
    jacobian.BeforePerturbation();
    route.write(b, 1e5, 996.0);
    Request(a, p, rho);  // a read served from the cache
    jacobian.BeforePerturbation();
    EXPECT_EQ(Bytes_(b), bBase);
    route.write(c, 2e6, 9.0);
    jacobian.Finish();
    EXPECT_EQ(Bytes_(a), aBase);
    EXPECT_EQ(Bytes_(b), bBase);
    EXPECT_EQ(Bytes_(c), cBase);
  }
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
