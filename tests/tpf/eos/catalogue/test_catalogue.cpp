// The property table as the catalogue fills it: every catalogue value of the
// built-in slots against a fixture entered separately, the derived columns
// against worked numbers, the empty user slots, and the user-slot writer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../../support/tpf_fixture.h"
#include "tpf/property_columns.h"
#include "tpf/registry.h"
#include "tpf/tpf_core.h"
#include "tpf/tpf_eos.h"

namespace {

namespace col = tpf::col;

// One catalogue value: slot, column of the table, element within the column
// (code 0 / rank 1 of a pair, or the index within a per-slot group).
struct CatalogueValue {
  int slot, column, element;
  std::string text;
};

std::vector<CatalogueValue> ReadCatalogueFixture() {
  std::ifstream in(std::string(QOR_TEST_DATA_DIR) + "/catalogue_slots.csv");
  EXPECT_TRUE(in) << "catalogue_slots.csv is missing";
  std::vector<CatalogueValue> values;
  std::string line;
  bool header = true;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (header) {
      header = false;
      continue;
    }
    std::istringstream fields(line);
    CatalogueValue v;
    char comma;
    fields >> v.slot >> comma >> v.column >> comma >> v.element >> comma >> v.text;
    values.push_back(v);
  }
  return values;
}

// What the table holds for a fixture entry, as a double; the two values the
// table stores transformed are brought back to the catalogue's form by the
// same operation the other way (exact in both directions here).
double TableValue(const TpfPropertyTable &t, const CatalogueValue &v) {
  const int s = v.slot, k = v.element;
  switch (v.column) {
    case 0: case 1: case 2: case 3: case 4: case 30: {
      const TpfModelPair &p = tpf::Pair(t, v.column, s);
      return k == 0 ? p.code : p.rank;
    }
    case 25: return t.nc[s];
    case 26: return t.constituants[s][k];
    case 27: return t.composition[s][k];
    case 54: return t.coeff_boil_v[s][k];
    case 60: return t.coeff_boil_h[s][k];
    default: return tpf::Cell(t, v.column, s);
  }
}

double Expected(const TpfPropertyTable &t, const CatalogueValue &v) {
  const double value = std::strtod(v.text.c_str(), nullptr);
  if (v.column == col::kPrC) return value / tpf::MolarMassEos(t, v.slot);
  if (v.column == col::kCritInverseGamma) return 1 / value;
  return value;
}

// A run in which the library has started as a fluid-properties
// initialisation starts it, so the table holds the catalogue.
class Catalogue : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(tpf_.Start(), 0); }
  static TpfPropertyTable &table() { return qortest::TpfRun::Table(); }
  qortest::TpfRun tpf_;
};

TEST_F(Catalogue, EveryBuiltInValueMatchesTheSeparatelyEnteredFixture) {
  const std::vector<CatalogueValue> values = ReadCatalogueFixture();
  ASSERT_EQ(values.size(), 35u * 58u);
  std::set<std::pair<int, int>> covered;  // (slot, column) pairs the fixture names
  for (const CatalogueValue &v : values) {
    EXPECT_EQ(TableValue(table(), v), Expected(table(), v))
        << "slot " << v.slot << " column " << v.column << " element " << v.element;
    covered.insert({v.slot, v.column});
  }
  // Every other double column of a built-in slot is either derived or holds
  // no catalogue value (zero): nothing lands in a neighbour's column.
  const std::set<int> derived = {col::kSpecificGasConstant, col::kPrA,   col::kPrB,
                                 col::kPrKappa, col::kDensityReduction, col::kCritNuOverGamma};
  for (int s = 0; s < 35; ++s)
    for (int c = 5; c <= 53; ++c) {
      if (c >= 25 && c <= 30) continue;
      if (covered.count({s, c}) || derived.count(c)) continue;
      EXPECT_EQ(tpf::Cell(table(), c, s), 0.0) << "slot " << s << " column " << c;
    }
}

TEST_F(Catalogue, SpotValuesOfTheFixtureReadThroughTheNamedAccessors) {
  const TpfPropertyTable &t = table();
  // Blends: R404A's three components, R410A's two.
  EXPECT_EQ(tpf::ComponentCount(t, 29), 3);
  EXPECT_EQ(tpf::Constituent(t, 29, 0), 1);
  EXPECT_EQ(tpf::Constituent(t, 29, 1), 15);
  EXPECT_EQ(tpf::Constituent(t, 29, 2), 27);
  EXPECT_EQ(tpf::MoleFraction(t, 29, 0), 0.0382639950410712);
  EXPECT_EQ(tpf::MoleFraction(t, 29, 1), 0.357816784026318);
  EXPECT_EQ(tpf::MoleFraction(t, 29, 2), 0.603919220932611);
  EXPECT_EQ(tpf::Constituent(t, 17, 2), -1);
  // R236ea borrows slot 10's functional; R410A's transport references slot 24.
  EXPECT_EQ(tpf::Constituent(t, 13, 0), 10);
  EXPECT_EQ(tpf::ViscosityReferenceSlot(t, 17), 24);
  EXPECT_EQ(tpf::ConductivityReferenceSlot(t, 17), 24);
  // Two R134a functionals share their transport and surface-tension ranks.
  EXPECT_EQ(tpf::ViscosityModel(t, 10).rank, tpf::ViscosityModel(t, 12).rank);
  EXPECT_EQ(tpf::SurfaceTensionModel(t, 10).rank, tpf::SurfaceTensionModel(t, 12).rank);
}

TEST_F(Catalogue, WaterSlotChoosesItsEnginesAndStoresLimitsPressureFirst) {
  const TpfPropertyTable &t = table();
  struct Case {
    const TpfModelPair &pair;
    int code, rank;
  } cases[] = {{tpf::EosModel(t, 9), 3, 0},        {tpf::IdealGasModel(t, 9), 9, 0},
               {tpf::ViscosityModel(t, 9), 4, 0},  {tpf::ConductivityModel(t, 9), 5, 0},
               {tpf::SurfaceTensionModel(t, 9), 2, 3}};
  for (const Case &c : cases) {
    EXPECT_EQ(c.pair.code, c.code);
    EXPECT_EQ(c.pair.rank, c.rank);
  }
  EXPECT_EQ(tpf::ViscosityReferenceSlot(t, 9), 9);
  EXPECT_EQ(tpf::ConductivityReferenceSlot(t, 9), 9);
  // The catalogue lists Tmin, Tmax, pmax, rhomax; the table pmax first.
  const tpf::ValidityLimits eos = tpf::EosLimits(t, 9);
  EXPECT_EQ(eos.pmax, 1000000.0);
  EXPECT_EQ(eos.Tmin, 273.16);
  EXPECT_EQ(eos.Tmax, 1350.0);
  EXPECT_EQ(eos.rhomax, 73.96);
  EXPECT_EQ(tpf::ViscosityLimits(t, 9).Tmax, 1350.0);
  for (int s = 0; s < 35; ++s) EXPECT_EQ(tpf::IdealGasModel(t, s).code, 9) << "slot " << s;
}

// Derived columns against the worked numbers of the fluids' constants.
struct DerivedCase {
  const char *what;
  int slot, column;
  double expected, relative;
};

TEST_F(Catalogue, DerivedColumnsMatchWorkedNumbers) {
  const DerivedCase cases[] = {
      // 1000 x 8.314472 / 18.01528
      {"water Rs", 9, col::kSpecificGasConstant, 461.52332908508777, 1e-12},
      // 1 / (-1 x 152.03928): no reducing point, base change instead
      {"R236ea density reduction", 13, col::kDensityReduction, -6.57724766915e-3, 1e-10},
      // Halon 1301, the one Peng-Robinson fluid: omega 0.170367, c -0.0039768 dm3/mol
      {"Halon Rs", 32, col::kSpecificGasConstant, 55.8355891717, 1e-10},
      {"Halon a", 32, col::kPrA, 41.5448185189, 1e-10},
      {"Halon b", 32, col::kPrB, 3.72195114886e-4, 1e-10},
      {"Halon c", 32, col::kPrC, -2.67060819999e-5, 1e-10},
      {"Halon kappa", 32, col::kPrKappa, 0.629555804447, 1e-10},
  };
  for (const DerivedCase &c : cases) {
    const double value = tpf::Cell(table(), c.column, c.slot);
    EXPECT_NEAR(value, c.expected, std::fabs(c.expected) * c.relative) << c.what;
  }
  // delta = 1 at water's critical density, 322 kg/m3.
  EXPECT_NEAR(tpf::DensityReduction(table(), 9) * 322.0, 1.0, 1e-11);
}

TEST_F(Catalogue, OnlyHalonCarriesPengRobinsonConstants) {
  for (int s = 0; s < 35; ++s) {
    if (s == 32) continue;
    const tpf::PengRobinsonParameters pr = tpf::PengRobinson(table(), s);
    EXPECT_EQ(pr.omega, 0.0) << "slot " << s;
    EXPECT_EQ(pr.c, 0.0) << "slot " << s;
    EXPECT_EQ(pr.kappa, 0.37464) << "slot " << s;
    EXPECT_GT(pr.a, 0.0) << "slot " << s;  // formed all the same
    EXPECT_GT(pr.b, 0.0) << "slot " << s;
  }
}

TEST_F(Catalogue, FluidsWithoutCriticalEnhancementReadMinusOneThroughout) {
  for (int s : {4, 22, 23, 26}) {
    const tpf::CriticalEnhancementConstants ce = tpf::CriticalEnhancement(table(), s);
    EXPECT_FALSE(tpf::HasCriticalEnhancement(table(), s));
    EXPECT_EQ(ce.nu, -1.0) << "slot " << s;
    EXPECT_EQ(ce.inverse_Gamma, -1.0) << "slot " << s;
    EXPECT_EQ(ce.nu_over_gamma, 1.0) << "slot " << s;
  }
  EXPECT_TRUE(tpf::HasCriticalEnhancement(table(), 9));
  // Xenon's qD is kept as the catalogue holds it.
  EXPECT_EQ(tpf::CriticalEnhancement(table(), 33).qD, 2.09);
}

TEST_F(Catalogue, UserSlotsAreEmptyWithAFirstMoleFractionOfOne) {
  for (int s = 35; s < 45; ++s) {
    for (int c : {col::kEosModel, col::kIdealGasModel, col::kViscosityModel,
                  col::kConductivityModel, col::kSurfaceTensionModel}) {
      EXPECT_EQ(tpf::Pair(table(), c, s).code, 0) << "slot " << s;
      EXPECT_EQ(tpf::Pair(table(), c, s).rank, 0) << "slot " << s;
    }
    EXPECT_EQ(tpf::ComponentCount(table(), s), 0);
    EXPECT_FALSE(std::isfinite(tpf::SpecificGasConstant(table(), s))) << "slot " << s;
    EXPECT_EQ(tpf::MoleFraction(table(), s, 0), 1.0);
    EXPECT_EQ(tpf::MoleFraction(table(), s, 1), 0.0);
    EXPECT_EQ(tpf::MoleFraction(table(), s, 2), 0.0);
  }
}

// The bytes of one slot in the table's fixed layout: 64 columns of 45 cells
// of 8 bytes, with per-slot groups for the blend data and boiling constants.
struct SlotBytes {
  size_t offset, size;
};
std::vector<SlotBytes> CellsOfSlot(int s) {
  const size_t slot = static_cast<size_t>(s);
  std::vector<SlotBytes> cells;
  for (size_t c = 0; c < 54; ++c)
    if (c < 25 || c > 29) cells.push_back({360 * c + 8 * slot, 8});
  cells.push_back({9000 + 4 * slot, 4});     // component count
  cells.push_back({9180 + 12 * slot, 12});   // three constituents
  cells.push_back({9720 + 24 * slot, 24});   // three mole fractions
  cells.push_back({19440 + 48 * slot, 48});  // six boiling constants
  cells.push_back({21600 + 32 * slot, 32});  // four second-correlation constants
  return cells;
}

// A water-like user fluid in SI by mass; R in bar dm3/(mol K).
struct UserFluid {
  int slot = 35, eos_code = 3;
  double M = 18, R = 0.08314472, p_tr = 611.655, T_tr = 273.16, rho_tr = 999.79,
         p_c = 22064000, T_c = 647.096, rho_c = 322, p_max = 1e9, T_max = 1273,
         rho_max = 1300, mu_pmax = 1e8, mu_Tmin = 274, mu_Tmax = 1100, mu_rhomax = 1200,
         lam_pmax = 2e8, lam_Tmin = 275, lam_Tmax = 1200, lam_rhomax = 1250,
         omega[3] = {0.2641, 809.1, 647.09},
         lamcrit[7] = {0.63, 1.239, 1.03, 1.94e-10, 0.0496, 2e9, 970.644},
         boil_v[6] = {150000, 25580, 0.8, 0.1, 0.76, 0.72}, boil_h[4] = {0.8, 0.13, 0.66, 1.0037};

  void Write() const {
    init_props_user_(&slot, &eos_code, &M, &R, &p_tr, &T_tr, &rho_tr, &p_c, &T_c, &rho_c, &p_max,
                     &T_max, &rho_max, &mu_pmax, &mu_Tmin, &mu_Tmax, &mu_rhomax, &lam_pmax,
                     &lam_Tmin, &lam_Tmax, &lam_rhomax, &omega[0], &omega[1], &omega[2],
                     &lamcrit[0], &lamcrit[1], &lamcrit[2], &lamcrit[3], &lamcrit[4], &lamcrit[5],
                     &lamcrit[6], &boil_v[0], &boil_v[1], &boil_v[2], &boil_v[3], &boil_v[4],
                     &boil_v[5], &boil_h[0], &boil_h[1], &boil_h[2], &boil_h[3]);
  }
};

TEST_F(Catalogue, UserSlotTakesSiByMassInputsInTableUnits) {
  std::vector<unsigned char> before(sizeof(TpfPropertyTable));
  std::memcpy(before.data(), &table(), before.size());
  UserFluid water;
  water.Write();
  const TpfPropertyTable &t = table();
  EXPECT_EQ(tpf::EosModel(t, 35).code, 3);
  EXPECT_EQ(tpf::EosModel(t, 35).rank, -1);
  EXPECT_EQ(tpf::ViscosityModel(t, 35).code, 0);  // left for the registry
  EXPECT_EQ(tpf::MolarMassEos(t, 35), 18.0);
  EXPECT_EQ(tpf::MolarMass(t, 35), 18.0);
  EXPECT_NEAR(tpf::GasConstantEos(t, 35), 8.314472, 1e-14);
  EXPECT_NEAR(tpf::GasConstantIdealGas(t, 35), 8.314472, 1e-14);
  EXPECT_NEAR(tpf::SpecificGasConstant(t, 35), 461.9151111, 461.9151111 * 1e-9);
  EXPECT_EQ(tpf::CriticalPoint(t, 35).p, 22064.0);
  EXPECT_EQ(tpf::CriticalPoint(t, 35).rho, 322.0 / 18.0);
  EXPECT_EQ(tpf::TriplePoint(t, 35).p, 0.611655);
  EXPECT_EQ(tpf::ReducingTemperature(t, 35), -1.0);
  EXPECT_EQ(tpf::ReducingDensity(t, 35), -1.0);
  EXPECT_EQ(tpf::DensityReduction(t, 35), -1.0 / 18.0);
  EXPECT_EQ(tpf::ViscosityReferenceSlot(t, 35), 35);
  EXPECT_EQ(tpf::ConductivityReferenceSlot(t, 35), 35);
  EXPECT_EQ(tpf::ComponentCount(t, 35), 1);
  EXPECT_EQ(tpf::Constituent(t, 35, 0), 35);
  EXPECT_EQ(tpf::Constituent(t, 35, 1), -1);
  EXPECT_EQ(tpf::Constituent(t, 35, 2), -1);
  EXPECT_EQ(tpf::MoleFraction(t, 35, 0), 1.0);
  // Limits in table order and units; the equation's Tmin is the triple point.
  const tpf::ValidityLimits eos = tpf::EosLimits(t, 35);
  EXPECT_EQ(eos.pmax, 1e6);
  EXPECT_EQ(eos.Tmin, 273.16);
  EXPECT_EQ(eos.Tmax, 1273.0);
  EXPECT_EQ(eos.rhomax, 1300.0 / 18.0);
  const tpf::ValidityLimits mu = tpf::ViscosityLimits(t, 35);
  EXPECT_EQ(mu.pmax, 1e5);
  EXPECT_EQ(mu.Tmin, 274.0);
  EXPECT_EQ(mu.Tmax, 1100.0);
  const tpf::ValidityLimits lam = tpf::ConductivityLimits(t, 35);
  EXPECT_EQ(lam.pmax, 2e5);
  EXPECT_EQ(lam.Tmin, 275.0);
  EXPECT_EQ(lam.rhomax, 1250.0 / 18.0);
  EXPECT_EQ(tpf::Collision(t, 35).epsilon_k, 809.1);
  EXPECT_EQ(tpf::CriticalEnhancement(t, 35).inverse_Gamma, 1 / 0.0496);
  EXPECT_EQ(tpf::CriticalEnhancement(t, 35).nu_over_gamma, 0.63 / 1.239);
  EXPECT_EQ(tpf::Boiling(t, 35).fluid_factor, 0.72);
  EXPECT_EQ(tpf::SecondBoiling(t, 35).fluid_factor, 1.0037);
  // Nothing outside slot 35 moved.
  const auto *now = reinterpret_cast<const unsigned char *>(&t);
  for (int s = 0; s < 45; ++s) {
    if (s == 35) continue;
    for (const SlotBytes &cell : CellsOfSlot(s))
      EXPECT_EQ(std::memcmp(before.data() + cell.offset, now + cell.offset, cell.size), 0)
          << "slot " << s << " byte " << cell.offset;
  }

  // The next fill rewrites every slot from the catalogue: slot 35 is empty again.
  init_prop_();
  EXPECT_EQ(std::memcmp(before.data(), &table(), before.size()), 0);
}

TEST_F(Catalogue, UserSlotOutsideTheTableIsRefusedWithoutWriting) {
  std::vector<unsigned char> before(sizeof(TpfPropertyTable));
  std::memcpy(before.data(), &table(), before.size());
  for (int slot : {45, -1}) {
    tpf_.messages.clear();
    UserFluid fluid;
    fluid.slot = slot;
    fluid.Write();
    EXPECT_EQ(tpf_.messages.err(), "\nUser fluid slot " + std::to_string(slot) +
                                 " is outside the property table (0 to 44).\n");
    EXPECT_EQ(std::memcmp(before.data(), &table(), before.size()), 0) << "slot " << slot;
  }
}

// Without a started library there is no table: the fill says so and writes
// nothing, rather than writing through a null table.
TEST(CatalogueWithoutLibrary, FillReportsTheMissingTable) {
  qortest::TpfRun tpf;
  EXPECT_EQ(init_prop_(), 0);
  UserFluid water;
  water.Write();
  EXPECT_NE(tpf.messages.err().find("property table does not exist"), std::string::npos);
}

}  // namespace
