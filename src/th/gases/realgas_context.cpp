// The common start of the real-gas functions: which record, which
// coefficient block and which gas constant they work with.
#include "runtime/qorutils.h"
#include "th/gases/gas_internal.h"
#include "th/gases/realgas_cubic.h"

namespace qor::gas {

GasStruct &RealGasEntry(int *gas) {
  GasStruct &checked = CreatedGas(gas);
  PN_Real_Gas_Props *record = RealGasRecord();
  if (record == nullptr || record->gases == nullptr) return checked;
  return record->gases[*gas - 1];
}

const double *CoefficientBlock(const GasStruct &g, int gas) {
  if (g.cnumflag != 1) return g.eoscoef;
  const PN_Real_Gas_Props *record = RealGasRecord();
  if (record == nullptr || record->cnumtable == nullptr) {
    // The coefficients would be read through a null table.
    qorfprintf(stderr, "\nError in pneumatic data of gas %d.\n", gas);
    qorfprintf(stderr, "\nThe gas takes its coefficients from a component table that is not attached.\n");
    EndRun(1);
  }
  return record->cnumtable[g.cnumidx].eoscoef;
}

void NoEquationOfState(int gas, int code) {
  qorfprintf(stderr, "\nReal gas %d: no equation of state for code %d.\n", gas, code);
  EndRun(1);
}

RealGasContext StartRealGas(int *gas) {
  const double r = sagr_(gas);
  GasStruct &g = RealGasEntry(gas);
  RealGasContext context{&g, r, {}, false};
  if (g.eos == GAS_EOS_PERFECT) return context;
  const double *block = CoefficientBlock(g, *gas);
  if (block != nullptr) {
    context.c = {block[0], block[1], block[2], block[3]};
    context.hasCoefficients = true;
  } else if (IsCubic(g.eos)) {
    // A cubic code without coefficients has no pressure law to evaluate.
    NoEquationOfState(*gas, g.eos);
  }
  return context;
}

}  // namespace qor::gas
