// The circuit's column row lists, kept in the system's data-store list so
// that they end with the system.
#include "solvers/jacobian_column_rows.h"

namespace {
constexpr const char *kStoreName = "QorColumnRows";
}

namespace qor {

void SetColumnRows(GlobalSystem *system, const QorColumnRows *rows) {
  if (system == nullptr) return;
  // The list owns the data pointer's storage only by reference: the lists
  // belong to the circuit.
  void *data = const_cast<QorColumnRows *>(rows);
  if (DataStore *entry = QorFindDataStore(system, kStoreName, 0)) {
    entry->data = data;
  } else if (rows != nullptr) {
    QorNewDataStore(system, kStoreName, 0, data);
  }
}

const QorColumnRows *ColumnRowsOf(GlobalSystem *system, int n) {
  const auto *rows = static_cast<const QorColumnRows *>(QorGetDataStore(system, kStoreName, 0));
  if (rows == nullptr || rows->column == nullptr) return nullptr;
  if (rows->column != system->slots.jacobianColumn || rows->columns != n) return nullptr;
  return rows;
}

}  // namespace qor
