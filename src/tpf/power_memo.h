// pow(x, y) of one call site, remembered for the last arguments it was asked
// for. A Jacobian column re-runs every submodel its unknown reaches, and most
// of their powers take properties of volumes the column leaves alone (the
// saturated phases' transport properties, a pipe's upstream state): over
// ./run.sh's run eight in ten of the powers these memos serve were formed at
// the very same arguments shortly before. A hit returns what pow gave, bit
// for bit, and no run is served a value remembered in another.
#ifndef QOR_TPF_POWER_MEMO_H
#define QOR_TPF_POWER_MEMO_H

#include <cmath>

#include "tpf/exact_memo.h"

namespace tpf {

class PowerMemo {
 public:
  // The hit inline, the rest out of line: most calls end at the first test.
  double operator()(double x, double y) {
    const Memo::Key key{KeyWord(x), KeyWord(y)};
    if (const double *value = memo_.Find(key)) return *value;
    return Form(x, y, key);
  }

 private:
  using Memo = ExactMemo<double, 2, 6>;  // 64 entries, 2 kB
  [[gnu::noinline]] double Form(double x, double y, const Memo::Key &key) {
    const double value = std::pow(x, y);
    memo_.Store(key, value);
    return value;
  }
  Memo memo_;
};

}  // namespace tpf

#endif
