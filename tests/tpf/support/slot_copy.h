// Copies a catalogue row into a user slot (35-44) of the started library, so
// a test can change a few columns of a known fluid without touching the
// built-in rows.
#ifndef QOR_TEST_TPF_SLOT_COPY_H
#define QOR_TEST_TPF_SLOT_COPY_H

#include "tpf/property_table.h"
#include "tpf_fixture.h"

namespace qortest {

inline void CopySlot(int from, int to) {
  TpfPropertyTable &t = TpfRun::Table();
  for (int column = 0; column < 64; ++column) {
    if (tpf::IsPairColumn(column)) {
      tpf::Pair(t, column, to) = tpf::Pair(t, column, from);
    } else if (tpf::IsDoubleColumn(column)) {
      tpf::Cell(t, column, to) = tpf::Cell(t, column, from);
    }
  }
  t.nc[to] = t.nc[from];
  for (int k = 0; k < 3; ++k) {
    t.constituants[to][k] = t.constituants[from][k];
    t.composition[to][k] = t.composition[from][k];
  }
  for (int k = 0; k < 6; ++k) t.coeff_boil_v[to][k] = t.coeff_boil_v[from][k];
  for (int k = 0; k < 4; ++k) t.coeff_boil_h[to][k] = t.coeff_boil_h[from][k];
}

}  // namespace qortest
#endif
