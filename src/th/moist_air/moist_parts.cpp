// The three parts of a moist-air state at (p, T): dry air and water vapour
// from the gas table, liquid water from the liquid library (called in degC),
// with the enthalpies referred to the library's zeros.
#include "th/gas.h"
#include "th/moist_air/moist_internal.h"
#include "thh/thhprops.h"

namespace qor::moist {
namespace {

using LiquidFunction = double (*)(double *, double *, int *);
using GasFunction = double (*)(const double *, const double *, int *);

double Gas(GasFunction f, int gas, double p, double T) { return f(&p, &T, &gas); }

double Liquid(LiquidFunction f, double p, double T) {
  double tc = T - kCelsiusZero;
  int fluid = lw_index;
  return f(&p, &tc, &fluid);
}

}  // namespace

double Parts::Ha() const { return Gas(sagh_, da_index, p, T) - Guarded().h0_da; }
double Parts::Hv() const { return Gas(sagh_, wv_index, p, T) - Guarded().h0_wv; }
double Parts::Hl() const { return Liquid(tfhpti_, p, T) - Guarded().h0_lw; }
double Parts::CpA() const { return Gas(sagpc_, da_index, p, T); }
double Parts::CpV() const { return Gas(sagpc_, wv_index, p, T); }
double Parts::CpL() const { return Liquid(tfcppti_, p, T); }
double Parts::MuA() const { return Gas(sagum_, da_index, p, T); }
double Parts::MuV() const { return Gas(sagum_, wv_index, p, T); }
double Parts::LamA() const { return Gas(sagmal_, da_index, p, T); }
double Parts::LamV() const { return Gas(sagmal_, wv_index, p, T); }
double Parts::Vl() const { return Liquid(tfvspti_, p, T); }
double Parts::AlphaL() const { return Liquid(tfalphapti_, p, T); }
double Parts::BulkL() const { return Liquid(tfbmpti_, p, T); }

}  // namespace qor::moist
