// The fixed table of property-slot keys. A library's shared data set lives in
// the slot whose number is the position of its key here, so the positions are
// part of the contract between the runtime and every library.
#include <cstdio>
#include <cstring>

#include "runtime/exit.h"
#include "runtime/global_system.h"
#include "runtime/messages.h"

namespace {

// Positions no library of this system uses hold texts that no key can equal.
#define QOR_RESERVED(n) "\x01reserved position " #n

const char *const kPropertyList[] = {
    "Zero position is not used",  // 0
    "QOR_STATE_STATUS",           // 1
    QOR_RESERVED(2), QOR_RESERVED(3), QOR_RESERVED(4), QOR_RESERVED(5), QOR_RESERVED(6),
    QOR_RESERVED(7),
    "THH_Fluid",     // 8
    "THH_ZW_Props",  // 9
    "THH_Nodes",     // 10
    QOR_RESERVED(11), QOR_RESERVED(12), QOR_RESERVED(13), QOR_RESERVED(14),
    "PN_Gas_Props",       // 15
    "PN_Real_Gas_Props",  // 16
    QOR_RESERVED(17), QOR_RESERVED(18), QOR_RESERVED(19), QOR_RESERVED(20), QOR_RESERVED(21),
    QOR_RESERVED(22), QOR_RESERVED(23),
    "TH_Material",  // 24
    "TH_Air",       // 25
    QOR_RESERVED(26), QOR_RESERVED(27), QOR_RESERVED(28), QOR_RESERVED(29), QOR_RESERVED(30),
    "BINARYTREE",  // 31
    QOR_RESERVED(32), QOR_RESERVED(33), QOR_RESERVED(34), QOR_RESERVED(35), QOR_RESERVED(36),
    "TPF_complam", "TPF_compmu", "TPF_cppolynom", "TPF_ecs",  // 37-40
    "TPF_flow", "TPF_h1", "TPF_helmz", "TPF_pr",              // 41-44
    QOR_RESERVED(45),
    "TPF_iconesp", "TPF_janaf", "TPF_mbwr", "TPF_sigma", "TPF_speclam",  // 46-50
    "TPF_fluidprops", "TPF_simplef", "TPF_young2", "TPF_younglam",       // 51-54
    QOR_RESERVED(55), QOR_RESERVED(56), QOR_RESERVED(57), QOR_RESERVED(58), QOR_RESERVED(59),
    QOR_RESERVED(60), QOR_RESERVED(61),
    nullptr};
#undef QOR_RESERVED

static_assert(sizeof(kPropertyList) / sizeof(kPropertyList[0]) == 63,
              "62 texts followed by the terminator");

}  // namespace

extern "C" int QorGetPropertyIndex(const char *key) {
  if (key != nullptr) {
    for (int i = 1; kPropertyList[i] != nullptr; ++i)
      if (std::strcmp(kPropertyList[i], key) == 0) return i;
  }
  qorfprintf(stderr,
             "QorGetPropertyIndex: Asked for an unknown property (%s)- probably mismatch in "
             "library versions\n",
             key ? key : "(null)");
  QorExit(1);
  return -1;
}
