// Node temperatures by the fluid's temperature mode: a state (1), the
// isentropic temperature (2), or a base temperature (3, 5) with a pressure
// correction (4). The base temperature is the fluid's ambient temperature
// when its nodes start from it, else the node's start temperature. Also the
// fluid settings these operations read, and the enable flag of a
// temperature state.
#include "runtime/qorutils.h"
#include "thh/thh_internal.h"
#include "thh/thhprops.h"

using namespace qor::thh;

namespace {

double BaseTemperature(const ThFluidProp &f, double start) {
  return f.initTempOption == 1 ? f.ambientTemperature : start;
}

// Mode 4: the liquid warms by compression.
double CompressionTemperature(const ThFluidProp &f, double base, double p) {
  const double dp = p - f.p0;
  return base + 1.41e-7 * dp - 1.98e-16 * dp * dp;
}

int SetStateEnabled(double *state, int enabled) { return enableState_(state, &enabled); }

// The temperature of modes 2 to 5 at pressure p from a base temperature,
// written into T; mode 1 and unknown modes leave T alone.
template <class Isentropic>
void WriteModeTemperature(const ThFluidProp &f, double base, double p, double *T,
                          Isentropic isentropic) {
  switch (f.tempMode) {
    case 2:
      *T = isentropic();
      break;
    case 3:
    case 5:
      *T = base;
      break;
    case 4:
      *T = CompressionTemperature(f, base, p);
      break;
    default:
      break;  // 1: temperature is a state
  }
}

}  // namespace

extern "C" {

void tftnode_(ThhNode *node) {
  const ThFluidProp &f = *node->fluid;
  WriteModeTemperature(f, BaseTemperature(f, node->tinit), *node->p, node->T,
                       [&] { return tftsnode_(node); });
}

void tfmanagetemp_(double *p, double *T, double *pStart, double *TStart, int *n) {
  const ThFluidProp &f = FluidOrExit(*n);
  const double base = BaseTemperature(f, *TStart);
  WriteModeTemperature(f, base, *p, T, [&] {
    double p1 = *p;
    double p2 = f.initTempOption == 1 ? f.p0 : *pStart;
    double T2 = base;
    int fluid = *n;
    return tftspti_(&p1, &p2, &T2, &fluid);
  });
}

// The node's pressure is in Pa, as everywhere in the node operations.
void UpdateNodeTemp(ThhNode *node) {
  tfmanagetemp_(node->p, node->T, &node->pinit, &node->tinit, &node->fi);
}

int tfmanagetemps_(int *n) {
  THH_Nodes &table = *InitGlobalThhNodesIfNecessary();
  if (!firstc_()) {
    for (int k = 0; k < table.count; ++k) {
      ThhNode &node = table.items[k];
      if (node.kind == 2 && node.fi == *n) UpdateNodeTemp(&node);
    }
  }
  // The next attach refills every cache.
  for (int k = 0; k < table.count; ++k) {
    ThhNode &node = table.items[k];
    node.pKey = node.TKey = node.xgKey = node.xuKey = -1.0;
  }
  return table.count;
}

void tfmanagetemps2_(void) {
  if (firstc_()) return;
  THH_Nodes &table = *InitGlobalThhNodesIfNecessary();
  for (int k = 0; k < table.count; ++k) {
    ThhNode &node = table.items[k];
    const ThFluidProp *f = FindFluid(node.fi);
    if (f != nullptr && (f->tempMode == 2 || f->tempMode == 4)) UpdateNodeTemp(&node);
  }
}

int tfgetmode_(int *n) {
  if (const ThFluidProp *f = FindFluid(*n)) return f->tempMode;
  PrintNoRecord("tfgetmode", *n);
  return -1;
}

int tfgetinittemp_(int *n) {
  if (const ThFluidProp *f = FindFluid(*n)) return f->initTempOption;
  PrintNoRecord("tfgetinittemp", *n);
  return -1;
}

double tfgetambt_(int *n) {
  if (const ThFluidProp *f = FindFluid(*n)) return f->ambientTemperature;
  PrintNoRecord("tfgetambt", *n);
  return 20.0;
}

int tfenableState_(double *state) { return SetStateEnabled(state, 1); }
int tfdisableState_(double *state) { return SetStateEnabled(state, 0); }

}  // extern "C"
