// The MBWR engine's module record: created once per run in the slot of its
// key, reset (never freed) at the end of every run, and the reservation of the
// ten user ranks 14 to 23. The coefficient tables are process-wide and outlive
// the record (mbwr_data.cpp).
#include "mbwr_module.h"

#include <cstdio>

#include "runtime/qorutils.h"
#include "tpf/module_record.h"
#include "tpf/tpf_eos.h"

namespace tpf::mbwr {
namespace {

// Property slot of the record; -1 until the record exists.
tpf::ModuleSlot TPFMbwrIdx{"TPF_mbwr"};

void Clear(TPF_mbwr &record) {
  record.exp_factor = 0.0;
  record.user_count = 0;
  for (int32_t *handles :
       {record.spl_p_t, record.spl_t_p, record.spl_rhom_t, record.spl_rhol_t, record.spl_rhov_t,
        record.spl_drho_t, record.spl_rhom_p, record.spl_rhol_p, record.spl_rhov_p,
        record.spl_drho_p})
    for (int rank = 0; rank < kRanks; ++rank) handles[rank] = 0;
}

}  // namespace

TPF_mbwr &Record() {
  TPF_mbwr *record = tpf::ModuleRecord<TPF_mbwr>(TPFMbwrIdx);
  if (record == nullptr) {
    qorfprintf(stderr, "\nThe MBWR engine is used before the two-phase library was started.\n");
    QorExit(1);
  }
  return *record;
}

}  // namespace tpf::mbwr

extern "C" {

TPF_mbwr *InitGlobalTPFMbwr(void) {
  TPF_mbwr *record = tpf::CreateModuleRecord<TPF_mbwr, tpf::mbwr::TPFMbwrIdx, &FreeTPF_MBWR>(
      "InitGlobalTPFMbwr");
  tpf::mbwr::Clear(*record);
  return record;
}

// End of the run: the record goes back to its state at creation and stays in
// its slot. The splines belong to the spline store, which frees them itself.
void FreeTPF_MBWR(int /*status*/, TPF_mbwr *record) {
  tpf::EndOfRunReached(tpf::mbwr::TPFMbwrIdx);
  if (record != nullptr) tpf::mbwr::Clear(*record);
}

int start_mbwr_(void) {
  int registration = 0;
  tpf::StartModule<TPF_mbwr, tpf::mbwr::TPFMbwrIdx, &InitGlobalTPFMbwr, &FreeTPF_MBWR>(
      &registration);
  return registration;
}

int mbwrx_add_user_fluid_(void) {
  TPF_mbwr &record = tpf::mbwr::Record();
  const int rank = tpf::mbwr::kFirstUserRank + record.user_count;
  if (rank >= tpf::mbwr::kRanks) {
    qorfprintf(stderr, "\nReaching the maximum number of TPF MBWR user fluids (%d).\n",
               record.user_count);
    return -1;
  }
  ++record.user_count;
  return rank;
}

}  // extern "C"
