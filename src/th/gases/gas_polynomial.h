// The two-range heat-capacity polynomial of a gas, per unit of its gas
// constant: specific heat, enthalpy and entropy in the four temperature
// regions (continued below cptmin and above cptmax).
#ifndef QOR_TH_GAS_POLYNOMIAL_H
#define QOR_TH_GAS_POLYNOMIAL_H

#include "th/gas.h"

namespace qor::gas {

double CpOverR(const GasStruct &g, double T);
double HOverR(const GasStruct &g, double T);
double SOverR(const GasStruct &g, double T);

}  // namespace qor::gas
#endif
