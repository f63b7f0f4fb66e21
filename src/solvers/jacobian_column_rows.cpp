// The circuit's column row lists, kept in the system's data-store list so
// that they end with the system.
#include "solvers/jacobian_column_rows.h"

#include "runtime/text/format.h"

namespace {
constexpr const char *kStoreName = "QorColumnRows";
}

namespace qor {

void SetColumnRows(GlobalSystem *system, const QorColumnRows *rows) {
  if (system == nullptr) return;
  // The list owns the data pointer's storage only by reference: the lists
  // belong to the circuit.
  void *data = const_cast<QorColumnRows *>(rows);
  // An existing entry has its data replaced, even by null, so null forgets the lists but keeps the
  // entry; no entry is made just to hold null.
  if (DataStore *entry = QorFindDataStore(system, kStoreName, 0)) {
    entry->data = data;
  } else if (rows != nullptr) {
    QorNewDataStore(system, kStoreName, 0, data);
  }
}

std::string ColumnRowsFault(const QorColumnRows &lists, int unknowns) {
  // The checks run in this order: column count, start array, non-decreasing starts, row array,
  // then each listed row. The first failure found is the one reported.
  if (lists.columns != unknowns)
    return qor::Format("they hold %d columns for %d unknowns", lists.columns, unknowns);
  // A column count that matches a zero or negative size passes without reading either array.
  if (unknowns <= 0) return {};
  if (lists.start == nullptr) return "their start array is missing";
  if (lists.start[0] < 0) return qor::Format("column 0 starts at %d", lists.start[0]);
  for (int c = 0; c < unknowns; ++c)
    if (lists.start[c + 1] < lists.start[c])
      return qor::Format("column %d ends at %d before its start %d", c, lists.start[c + 1],
                         lists.start[c]);
  // The row array may be null only when every column is empty. For example, start = {0, 0, 0} for
  // two unknowns passes with no rows.
  if (lists.rows == nullptr && lists.start[unknowns] != lists.start[0])
    return "their row array is missing";
  for (int c = 0; c < unknowns; ++c) {
    for (int k = lists.start[c]; k < lists.start[c + 1]; ++k) {
      const int row = lists.rows[k];
      if (row < 0 || row >= unknowns)
        return qor::Format("column %d lists row %d, outside 0 to %d", c, row, unknowns - 1);
      // Rows must strictly increase within a column, so a column listing {1, 1} fails with "lists
      // row 1 after row 1".
      if (k > lists.start[c] && row <= lists.rows[k - 1])
        return qor::Format("column %d lists row %d after row %d", c, row, lists.rows[k - 1]);
    }
  }
  return {};
}

const QorColumnRows *ColumnRowsOf(GlobalSystem *system, int n) {
  const auto *rows = static_cast<const QorColumnRows *>(QorGetDataStore(system, kStoreName, 0));
  if (rows == nullptr || rows->column == nullptr) return nullptr;
  // Comparing the stored routine with the slot's current one catches a replaced slot. Lists made
  // for another size are refused as well.
  if (rows->column != system->slots.jacobianColumn || rows->columns != n) return nullptr;
  return rows;
}

}  // namespace qor
