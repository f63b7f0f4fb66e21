// The host times of a run, from --tend and --dt or the --steps list.
#ifndef QORHOST_STEP_TIMES_H
#define QORHOST_STEP_TIMES_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "options.h"

namespace qorhost {

// Host times: t0 + k H (computed, not summed) while short of T, then T
// itself when the span is no multiple of H; or the given list. Produced one
// at a time: a long run holds no list of its step times.
class StepTimes {
 public:
  explicit StepTimes(const Options &o) : list_(o.steps) {
    if (!list_.empty()) return;
    t0_ = o.t0;
    h_ = *o.dt;
    tend_ = *o.tend;
    // Rounding slack: a last piece shorter than this is no step of its own.
    // Scaled to the span too, or a step longer than the span would leave no
    // step at all.
    const double slack = 1e-9 * std::min(h_, tend_ - t0_);
    // Whole steps: t0 + k H <= T within the slack (CheckRunTimes bounds k).
    whole_ = static_cast<uint64_t>(std::floor((tend_ - t0_) / h_ + 1e-9));
    while (whole_ > 0 && Whole(whole_) > tend_ + slack) --whole_;
    while (Whole(whole_ + 1) <= tend_ + slack) ++whole_;
    count_ = whole_ + (Whole(whole_) < tend_ - slack ? 1 : 0);
  }

  class Iterator {
   public:
    Iterator(const StepTimes &times, uint64_t k) : times_(&times), k_(k) {}
    double operator*() const { return times_->At(k_); }
    Iterator &operator++() {
      ++k_;
      return *this;
    }
    bool operator!=(const Iterator &other) const { return k_ != other.k_; }

   private:
    const StepTimes *times_;
    uint64_t k_;
  };

  Iterator begin() const { return {*this, 0}; }
  Iterator end() const { return {*this, Size()}; }
  bool empty() const { return Size() == 0; }
  double front() const { return At(0); }
  double back() const { return At(Size() - 1); }

 private:
  uint64_t Size() const { return list_.empty() ? count_ : list_.size(); }
  double Whole(uint64_t k) const { return t0_ + static_cast<double>(k) * h_; }
  // The (k+1)-th host time.
  double At(uint64_t k) const {
    if (!list_.empty()) return list_[k];
    return k < whole_ ? Whole(k + 1) : tend_;
  }

  std::vector<double> list_;
  double t0_ = 0.0, h_ = 0.0, tend_ = 0.0;
  uint64_t whole_ = 0, count_ = 0;
};

}  // namespace qorhost

#endif
