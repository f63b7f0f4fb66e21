/* The rows each column of a Jacobian-column routine can reach. A column
 * re-runs a few of the residual's steps and writes only the rows they form;
 * with the lists the iteration matrix takes each column from those rows
 * alone instead of comparing every row with the base residual. A circuit
 * lays the lists out once (they live as long as its descriptor) and names the
 * routine they describe; they are used only while that routine fills the
 * system's column slot. */
#ifndef QOR_SOLVERS_JACOBIAN_COLUMN_ROWS_H
#define QOR_SOLVERS_JACOBIAN_COLUMN_ROWS_H

#include "runtime/global_system.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Column c of `column` writes the rows rows[start[c]] .. rows[start[c + 1] - 1]
 * of its row vector, strictly increasing, and no other row. */
typedef struct QorColumnRows {
  QorJacColumnFn column;
  int columns;
  const int *start; /* columns + 1 entries */
  const int *rows;
} QorColumnRows;

#ifdef __cplusplus
}

#include <string>

namespace qor {

// Keeps the lists with the system (null forgets them); the system's set-up
// calls it with its circuit's lists.
void SetColumnRows(GlobalSystem *system, const QorColumnRows *rows);
// Why the lists cannot serve a circuit of `unknowns` unknowns, or empty when
// they can: as many columns as unknowns, each column's range inside the row
// array and its rows strictly increasing within 0 .. unknowns - 1, the form
// the iteration matrix reads and writes them in.
std::string ColumnRowsFault(const QorColumnRows &rows, int unknowns);
// The lists of the system's current column routine for n columns, or null:
// none kept, kept for another routine (the slot was replaced) or another size.
const QorColumnRows *ColumnRowsOf(GlobalSystem *system, int n);

}  // namespace qor
#endif

#endif
