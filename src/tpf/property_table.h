/* The property table of the two-phase library: for each of the 45 property
 * slots the {code, rank} pairs that choose the engines and the fluid constants
 * the engines share. One block of 64 columns of 45 cells of 8 bytes, column
 * after column, so engines index it by column and slot. Slots 0 to 34 are the
 * built-in fluids, 35 to 44 the user fluids.
 *
 * Columns are numbered 0 to 63 as the catalogue numbers them. Double columns
 * (5 to 24 and 31 to 53) hold one double per slot; pair columns (0 to 4, 30)
 * two 32-bit ints per slot, code first. Columns 25 to 29 and 54 to 63 hold
 * slot-major sub-arrays: the component counts and three constituent slots per
 * slot (25-26), three mole fractions per slot (27-29), six boiling constants
 * per slot (54-59) and four second-correlation constants per slot (60-63).
 *
 * The table moves: it is reallocated at every fluid-properties initialisation,
 * so readers take it from tpf_get_first_props_() at each call. */
#ifndef QOR_TPF_PROPERTY_TABLE_H
#define QOR_TPF_PROPERTY_TABLE_H

#include <stddef.h>
#include <stdint.h>

#define TPF_PROPERTY_SLOTS 45
#define TPF_PROPERTY_COLUMNS 64
#define TPF_FIRST_USER_SLOT 35

#ifdef __cplusplus
extern "C" {
#endif

/* A model choice: the engine's code and the engine-local rank. */
typedef struct TpfModelPair {
  int32_t code;
  int32_t rank;
} TpfModelPair;

typedef struct TpfPropertyTable {
  /* columns 0-4: equation of state, ideal gas, viscosity, conductivity,
   * surface tension */
  TpfModelPair models[5][TPF_PROPERTY_SLOTS];
  /* columns 5-24 */
  double constants[20][TPF_PROPERTY_SLOTS];
  /* columns 25-26: component count, then the constituent slots (-1: none) */
  int32_t nc[TPF_PROPERTY_SLOTS];
  int32_t constituants[TPF_PROPERTY_SLOTS][3];
  /* columns 27-29: mole fractions of the constituents */
  double composition[TPF_PROPERTY_SLOTS][3];
  /* column 30: {viscosity reference slot, conductivity reference slot} */
  TpfModelPair transport[TPF_PROPERTY_SLOTS];
  /* columns 31-53: validity limits, collision and critical-enhancement constants */
  double limits[23][TPF_PROPERTY_SLOTS];
  /* columns 54-59 and 60-63: the boiling constants of the two correlations */
  double coeff_boil_v[TPF_PROPERTY_SLOTS][6];
  double coeff_boil_h[TPF_PROPERTY_SLOTS][4];
} TpfPropertyTable;

#ifdef __cplusplus
}

#include <cassert>

namespace tpf {

inline constexpr size_t kColumnBytes = 8 * TPF_PROPERTY_SLOTS;

static_assert(sizeof(TpfModelPair) == 8);
static_assert(sizeof(TpfPropertyTable) == 23040, "64 columns of 45 cells of 8 bytes");
static_assert(offsetof(TpfPropertyTable, constants) == 5 * kColumnBytes);
static_assert(offsetof(TpfPropertyTable, nc) == 25 * kColumnBytes);
static_assert(offsetof(TpfPropertyTable, constituants) == 9180);
static_assert(offsetof(TpfPropertyTable, composition) == 27 * kColumnBytes);
static_assert(offsetof(TpfPropertyTable, transport) == 30 * kColumnBytes);
static_assert(offsetof(TpfPropertyTable, limits) == 31 * kColumnBytes);
static_assert(offsetof(TpfPropertyTable, coeff_boil_v) == 54 * kColumnBytes);
static_assert(offsetof(TpfPropertyTable, coeff_boil_h) == 60 * kColumnBytes);

inline constexpr bool IsPairColumn(int column) {
  return (column >= 0 && column <= 4) || column == 30;
}
inline constexpr bool IsDoubleColumn(int column) {
  return (column >= 5 && column <= 24) || (column >= 31 && column <= 53);
}

/* The cell of a double column (5-24, 31-53) for one slot. */
inline double &Cell(TpfPropertyTable &table, int column, int slot) {
  assert(IsDoubleColumn(column) && slot >= 0 && slot < TPF_PROPERTY_SLOTS);
  return column <= 24 ? table.constants[column - 5][slot] : table.limits[column - 31][slot];
}
inline double Cell(const TpfPropertyTable &table, int column, int slot) {
  return Cell(const_cast<TpfPropertyTable &>(table), column, slot);
}

/* The {code, rank} pair of a pair column (0-4, 30) for one slot. */
inline TpfModelPair &Pair(TpfPropertyTable &table, int column, int slot) {
  assert(IsPairColumn(column) && slot >= 0 && slot < TPF_PROPERTY_SLOTS);
  return column == 30 ? table.transport[slot] : table.models[column][slot];
}
inline const TpfModelPair &Pair(const TpfPropertyTable &table, int column, int slot) {
  return Pair(const_cast<TpfPropertyTable &>(table), column, slot);
}

}  // namespace tpf
#endif
#endif
