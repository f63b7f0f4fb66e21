// The library material files of the thermal solids, read from the checkout's
// data/qor folder as a run reads them under $QOR: they load, their laws stay
// physical over their validity range, and they give the published property
// values at 300 K and 400 K.
#include <gmock/gmock.h>

#include <cstdlib>
#include <string>

#include "solid_test_support.h"
#include "tables/table_files.h"

namespace qortest {
namespace {

struct Reference {
  const char *name;
  double rho, cp, lambda;  // at 300 K: the published table of metallic solids
  double cp400, lambda400; // at 400 K, 0 where the table gives no usable value
  double melting;          // degC
};

// 300 K and 400 K values: "thermophysical properties of selected metallic
// solids" (Incropera et al., Table A.1); cast iron GS 500-7: EN 1563 annex
// (no 400 K values). Commercial bronze: the table's 400 K specific heat
// (160 J/(kg K)) is not physical and is not checked. Melting points: the
// same table, or the alloy's solidus rounded down.
const Reference kMaterials[] = {
    {"pure_aluminum", 2702, 903, 237, 949, 240, 659},
    {"pure_copper", 8933, 385, 401, 397, 393, 1084},
    {"pure_iron", 7870, 447, 80.2, 490, 69.5, 1536},
    {"gold", 19300, 129, 317, 131, 311, 1062},
    {"lead", 11340, 129, 35.3, 132, 34.0, 327.5},
    {"pure_nickel", 8900, 444, 90.7, 485, 80.2, 1454},
    {"titanium", 4500, 522, 21.9, 551, 20.4, 1679},
    {"zinc", 7140, 389, 116, 402, 111, 419.5},
    {"cast_iron_GS53", 7150, 480, 35, 0, 0, 1100},
    {"plain_carbon_steel", 7854, 434, 60.5, 487, 56.7, 1400},
    {"commercial_bronze", 8800, 420, 52, 0, 52, 1019},
    {"AISI347", 7978, 480, 14.2, 513, 15.8, 1390},
    {"AISI316", 8238, 468, 13.4, 504, 15.2, 1370},
    {"AISI304", 7900, 477, 14.9, 515, 16.6, 1396},
    {"AISI302", 8055, 480, 15.1, 512, 17.3, 1396},
    {"AISI1010", 7832, 434, 63.9, 487, 58.7, 1400},
};

constexpr double kT300 = 26.85;
constexpr double kT400 = 126.85;

struct MaterialFilesTest : SolidTest {
  void SetUp() override {
    setenv("QOR", QOR_TEST_DATA_DIR "/../../../data/qor", 1);
  }
  static std::string FileOf(const char *name) {
    return std::string("$QOR/libth/data/") + name + ".data";
  }
};

double Law(double p0, double a1, double a2, double T0, double T) {
  const double dT = T - T0;
  return p0 * ((1 + a1 * dT) + (a2 * dT) * dT);
}

TEST_F(MaterialFilesTest, EveryFileHoldsTwelveValuesWithPhysicalLawsOverItsRange) {
  for (const Reference &m : kMaterials) {
    SCOPED_TRACE(m.name);
    double v[12] = {};
    const int n = 12;
    ASSERT_EQ(rtabprops_(FileOf(m.name).c_str(), v, &n), 1);
    int count = 0;
    double *all = nullptr;
    rtable0d_(FileOf(m.name).c_str(), &count, &all);
    std::free(all);
    EXPECT_EQ(count, 12);  // nothing after the twelfth value

    const double T0 = v[0], tMin = v[4], tMax = v[5];
    EXPECT_LT(tMin, T0);
    EXPECT_LT(T0, tMax);
    EXPECT_LE(tMin, 0);
    EXPECT_GE(tMax, 300);
    EXPECT_LT(tMax, m.melting);
    for (int k = 0; k < 50; ++k) {
      const double T = tMin + k * (tMax - tMin) / 49;
      EXPECT_GT(Law(v[1], v[6], v[7], T0, T), 0) << "density at " << T;
      EXPECT_GT(Law(v[2], v[8], v[9], T0, T), 0) << "specific heat at " << T;
      EXPECT_GT(Law(v[3], v[10], v[11], T0, T), 0) << "conductivity at " << T;
    }
  }
  EXPECT_EQ(err(), "");
}

TEST_F(MaterialFilesTest, RegisteredMaterialsGiveThePublishedValuesWithoutWarnings) {
  int index = 2;  // the solid definitions number the library materials 2 to 17
  for (const Reference &m : kMaterials) {
    SCOPED_TRACE(m.name);
    double v[12] = {};
    const int n = 12;
    ASSERT_EQ(rtabprops_(FileOf(m.name).c_str(), v, &n), 1);
    ASSERT_EQ(RegisterThSolidProp_(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8],
                                   &v[9], &v[10], &v[11], "", index),
              0);
    run.free();
    EXPECT_NEAR(Rho(kT300, index), m.rho, 0.03 * m.rho);
    EXPECT_NEAR(Cp(kT300, index), m.cp, 0.08 * m.cp);
    EXPECT_NEAR(Lambda(kT300, index), m.lambda, 0.15 * m.lambda);
    if (m.cp400 > 0) {
      EXPECT_NEAR(Cp(kT400, index), m.cp400, 0.08 * m.cp400);
    }
    if (m.lambda400 > 0) {
      EXPECT_NEAR(Lambda(kT400, index), m.lambda400, 0.15 * m.lambda400);
    }
    ++index;
  }
  EXPECT_EQ(index, 18);
  EXPECT_EQ(err(), "");  // no range warning, no limit
}

}  // namespace
}  // namespace qortest
