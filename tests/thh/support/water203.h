// The liquid water characteristic that the moist-air library registers as
// fluid 203: format 2 (reduced polynomial laws), reference state 100000 Pa and
// 20 degC, limits [0, 5e7] Pa and [-1, 100] degC.
#ifndef QOR_TEST_THH_WATER203_H
#define QOR_TEST_THH_WATER203_H

#include <array>

namespace qortest {

inline std::array<double, 71> WaterCharacteristic() {
  std::array<double, 71> c{};
  c[0] = 20.0;         // ambient temperature, degC
  c[1] = 2.0;          // format
  c[2] = 100000.0;     // p0, Pa
  c[3] = 20.0;         // T0, degC
  c[4] = 1.0 / 998.0;  // vref, m3/kg
  c[5] = 0.001005;     // mu0, Pa s
  c[6] = 4183.0;       // cp0, J/(kg K)
  c[7] = 0.598;        // lambda0, W/(m K)
  c[8] = 0.0;          // pmin
  c[9] = 5e7;          // pmax
  c[10] = -1.0;        // Tmin
  c[11] = 100.0;       // Tmax
  c[12] = 0.0002115;   // a1 / vref
  c[13] = 3.831e-6;    // a2 / vref
  c[14] = -4.6e-10;    // a3 / vref
  c[15] = 0.0;         // a4 / vref
  c[16] = 1.058e-19;   // a5 / vref
  c[17] = -0.01059;    // m3
  c[18] = 4.522e-5;    // m4
  c[19] = 4.6e-10;     // m1
  c[20] = -0.0001922;  // c1 / cp0
  c[21] = 3.437e-6;    // c2 / cp0
  c[22] = -1.836e-12;  // c4 / cp0
  c[23] = -5.381e-10;  // c3 / cp0
  c[24] = 0.002952;    // k1 / lambda0
  c[25] = -1.448e-5;   // k2 / lambda0
  c[59] = 0.0;         // gas content, %
  c[60] = 1.4;         // polytropic index
  c[61] = 2e-5;        // gas viscosity
  c[62] = 50000.0;     // pvaph
  c[63] = 40000.0;     // pvapl
  c[64] = 2e-5;        // vapour viscosity
  c[65] = 200.0;       // vapour molar mass, g/mol
  c[66] = 1.2;         // gas density
  c[67] = 1004.0;      // gas cp
  c[68] = 1850.0;      // vapour cp
  c[69] = 0.026;       // gas conductivity
  c[70] = 0.017;       // vapour conductivity
  return c;
}

}  // namespace qortest

#endif
