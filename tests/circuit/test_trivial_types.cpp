// Initialisation of the components the residual evaluates inline: the
// two-phase nodes and the pressure sensor give their volume pairs a defined
// 0, every other one leaves what it receives alone; none prints anything.
#include <gtest/gtest.h>

#include <vector>

#include "../support/capture.h"
#include "circuit/submodels/submodels.h"

namespace {

constexpr double kFill = 123.5;

struct Zeroing {
  const char *name;
  int count;  // doubles received after the instance number (and RP)
  void (*call)(int *, double *, std::vector<double> &);
};

const Zeroing kZeroing[] = {
    {"tpfnd01in_", 4, [](int *n, double *, std::vector<double> &v) { tpfnd01in_(n, &v[0], &v[1], &v[2], &v[3]); }},
    {"tpfnd02in_", 4, [](int *n, double *, std::vector<double> &v) { tpfnd02in_(n, &v[0], &v[1], &v[2], &v[3]); }},
    {"tpfnd03in_", 4, [](int *n, double *, std::vector<double> &v) { tpfnd03in_(n, &v[0], &v[1], &v[2], &v[3]); }},
    {"tpfnd11in_", 6, [](int *n, double *, std::vector<double> &v) { tpfnd11in_(n, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]); }},
    {"tpfnd13in_", 6, [](int *n, double *, std::vector<double> &v) { tpfnd13in_(n, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]); }},
    {"tpfnd14in_", 6, [](int *n, double *, std::vector<double> &v) { tpfnd14in_(n, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]); }},
    {"tpfps00in_", 2, [](int *n, double *rp, std::vector<double> &v) { tpfps00in_(n, rp, &v[0], &v[1]); }},
};

TEST(TrivialTypes, NodesZeroTheVolumePairsTheyReceive) {
  qortest::CaptureMessages capture;
  for (const Zeroing &z : kZeroing) {
    int n = 3;
    double rp[2] = {0.25, 4.0};
    std::vector<double> values(static_cast<size_t>(z.count) + 1, kFill);  // one guard past the end
    z.call(&n, rp, values);
    for (int i = 0; i < z.count; ++i) EXPECT_EQ(values[i], 0.0) << z.name << " value " << i;
    EXPECT_EQ(values[z.count], kFill) << z.name;
    EXPECT_EQ(rp[0], 0.25) << z.name;  // the sensor reads its parameters, leaves them
    EXPECT_EQ(rp[1], 4.0) << z.name;
    EXPECT_EQ(n, 3) << z.name;
  }
  EXPECT_EQ(capture.out() + capture.err(), "");
}

TEST(TrivialTypes, OtherComponentsChangeNothingTheyReceive) {
  qortest::CaptureMessages capture;
  int n = 2;
  double rp[1] = {kFill};
  double heatFlow = kFill;
  cons00in_(&n, rp);
  ga00in_(&n, rp);
  thhf0in_(&n, &heatFlow);
  for (void (*init)(int *) : {&jun3min_, &jun3pin_, &splt0in_, &splt1in_, &ssinkin_, &sgn10in_,
                              &thn02in_, &thn03in_, &thn05in_, &thn06in_})
    init(&n);
  EXPECT_EQ(rp[0], kFill);
  EXPECT_EQ(heatFlow, kFill);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(capture.out() + capture.err(), "");
}

}  // namespace
