// The inline equations of a network: the trivial components' equations and
// the duplicate outputs of the submodels, one assignment each. The residual
// and the Jacobian columns both evaluate them here, so a column computes every
// assignment bit for bit as the residual does. The operation order is part of
// the model: sums left to right as written; the converted sums multiply each
// term by the unit factor, add the products left to right and divide by the
// same factor; parameters are read from the parameter array at evaluation
// time.
#ifndef QOR_CIRCUIT_INLINE_FORMS_H
#define QOR_CIRCUIT_INLINE_FORMS_H

#include "circuit/engine/network_tables.h"

namespace qorcircuit {

// cm3 to m3.
inline constexpr double kVolumeFactor = 1e-06;
// L/min to m3/s: the double nearest to this 15-digit decimal, which is not
// the double nearest to 1/60000.
inline constexpr double kVolumeRateFactor = 1.66666666666667e-05;

inline double ConvertedSum(double k, const double *v, const int *s, int n) {
  double sum = k * v[s[0]] + k * v[s[1]];
  if (n == 3) sum = sum + k * v[s[2]];
  return sum / k;
}

// Evaluates equation q on the variables v; rp is the owning instance's real
// parameters (read by the constant, gain and offset-and-gain forms).
inline void EvaluateEquation(const QorNetEquation &q, double *v, const double *rp) {
  const int *s = q.sources;
  double value;
  switch (q.form) {
    case QOR_NET_EQ_COPY:
      value = v[s[0]];
      break;
    case QOR_NET_EQ_NEG:
      value = -v[s[0]];
      break;
    case QOR_NET_EQ_SUM:
      value = v[s[0]] + v[s[1]];
      if (q.numSources == 3) value = value + v[s[2]];
      break;
    case QOR_NET_EQ_DIFF:
      value = v[s[0]] - v[s[1]];
      break;
    case QOR_NET_EQ_CONST:
      value = rp[q.params[0] - 1];
      break;
    case QOR_NET_EQ_GAIN:
      value = rp[q.params[0] - 1] * v[s[0]];
      break;
    case QOR_NET_EQ_OFFSET_GAIN:
      value = (v[s[0]] - rp[q.params[0] - 1]) * rp[q.params[1] - 1];
      break;
    case QOR_NET_EQ_VOLUME_SUM:
      value = ConvertedSum(kVolumeFactor, v, s, q.numSources);
      break;
    case QOR_NET_EQ_RATE_SUM:
      value = ConvertedSum(kVolumeRateFactor, v, s, q.numSources);
      break;
    default:
      return;  // forms are checked when the network is bound
  }
  v[q.target] = value;
}

}  // namespace qorcircuit

#endif
