// Modes, pseudo-time scales, assembly, rank and factorisation of the
// consistent initialisation's iteration matrix.
#include "solvers/linear_analysis/jacobian_structure.h"

#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include "runtime/evaluation_memory.h"
#include "runtime/messages.h"
#include "linalg/scalar_functions.h"
#include "runtime/settings/run_type_flags.h"
#include "runtime/run_stats.h"
#include "runtime/discontinuities/state_locks.h"
#include "solvers/consistent_init.h"
#include "solvers/dassl/dassl_support.h"
#include "solvers/linear_analysis/jacobian_files.h"
#include "solvers/linear_analysis/la_storage.h"
#include "linalg/linpack.h"
#include "solvers/sparse/sparse_lu.h"
#include "solvers/work_vector.h"
#include "solvers/sparse/sparse_rank.h"

namespace {

// A pseudo-time step this large means "no pseudo-time term": the plain
// Newton matrix of F.
constexpr double kNoPseudoTime = 1e30;
// ComputeMode makes at most this many assemble-and-rank passes, and h shrinks by a factor of 1000
// after each pass that falls short of full rank; starting from 1e30, the last pass runs at 1e-27.
constexpr int kRankPasses = 20;

// Process-wide state shared by ComputeMode, myjac and DoColumnOps; ResetJacobianStructure replaces
// it whole.
struct StructureState {
  std::vector<double> column;  // myjac's column buffer
  std::vector<double> buffer;  // DoColumnOps' column-swap scratch
  double squr = -1.0;          // sqrt of the unit roundoff, once known
  int initialize = 1;          // 1 until the first ComputeMode of the process
  // Set to 1 by the first ComputeMode when an unknown beyond the explicit states is not flagged as
  // a constraint; every later ComputeMode returns it.
  int there_are_imp_states = 0;
};

StructureState &Structure() {
  static StructureState state;
  return state;
}

using qor::solvers::Grown;

// Dense storage is column-major: with 3 rows, entry (1, 2) sits at 1 + 2*3 = 7.
double &DenseAt(SparseMatrix *m, int row, int column) {
  return m->values[static_cast<size_t>(row) + static_cast<size_t>(column) * m->rows];
}

// Sparse columns sum only their stored entries; dense columns sum every row.
double ColumnAbsSum(SparseMatrix *m, int j) {
  double s = 0.0;
  if (m->kind == 1) {
    for (int k = 0; k < m->colCount[j]; ++k) s += std::fabs(m->colValues[j][k]);
  } else {
    for (int r = 0; r < m->rows; ++r) s += std::fabs(DenseAt(m, r, j));
  }
  return s;
}

// A sparse column counts as zero when it has no entries or when every stored value is zero.
bool ColumnIsZero(SparseMatrix *m, int j) {
  if (m->kind == 1) return m->colCount[j] == 0 || AllZeros(m->colCount[j], m->colValues[j]) != 0;
  return AllZeros(m->rows, &DenseAt(m, 0, j)) != 0;
}

// Column j of src into the empty column j of dst (same storage kind).
void CopyColumn(SparseMatrix *src, SparseMatrix *dst, int j) {
  if (dst->kind == 1) {
    if (src->colCount[j] > 0) {
      AddSparseColumns(src->colValues[j], src->colRows[j], src->colCount[j], dst, j, 1.0, 0);
    }
  } else {
    for (int r = 0; r < dst->rows; ++r) DenseAt(dst, r, j) = DenseAt(src, r, j);
  }
}

// LU with the condition estimate; info 0 on success.
int FactoriseWithCondition(SparseMatrix *m, int n, double *work) {
  int info = 0;
  double &rcond = qor::InitSettings().RCOND;
  if (m->kind == 1) {
    SparseLUCond(m, &rcond, work, &info);
  } else {
    dgeco(m->values, n, m->pivots, &rcond, work, &info);
  }
  return info;
}

// Held modes take their column from E and are perturbed in y'; modes 0 and 1 use A and y.
bool IsHeldMode(int mode) { return mode == 2 || mode == 3; }

}  // namespace

namespace qor {
// Assigning a fresh state also resets squr to -1, so the next myjac recomputes sqrt(uround).
void ResetJacobianStructure() { Structure() = StructureState{}; }
}  // namespace qor

extern "C" void CompleteJacobian(int n, int *modes, double h, SparseMatrix *M, double *factor) {
  qor::ConsistentInitSettings &settings = qor::InitSettings();
  settings.ZEROCOLUMN = 0;
  // All sums are taken before any diagonal changes, and ZEROCOLUMN reports whether any column was
  // entirely zero.
  for (int j = 0; j < n; ++j) {
    factor[j] = ColumnAbsSum(M, j);
    if (factor[j] == 0.0) settings.ZEROCOLUMN = 1;
  }
  for (int j = 0; j < n; ++j) {
    // The diagonal is read before this column's update; for h = 0.1, a diagonal of 5 and mode 0,
    // the factor is 0.1 and the new diagonal is 5 + 10 = 15.
    const double diagonal = GetMatValue(M, j, j);
    if (factor[j] == 0.0) {
      // A zero column: a non-propagating state is held outright (infinite
      // diagonal, no move); anything else gets a diagonal of 2/h.
      factor[j] = modes[j] == 3 ? 0.0 : h / 2.0;
    } else if (modes[j] == 0) {
      // Free unknowns get the pseudo-time step itself as their scale.
      factor[j] = h;
    } else if (settings.CAUTIOUSBIS == 0) {
      // With CAUTIOUSBIS off, a non-free unknown with a non-zero column adds only 1/1e30 to its
      // diagonal.
      factor[j] = kNoPseudoTime;
    } else {
      // Reinforce the diagonal rather than cancel it.
      factor[j] = diagonal >= 0.0 ? h : -h;
    }
    // At the plain Newton step the factors are still filled in, but M is left untouched.
    if (h < kNoPseudoTime) {
      const double updated = diagonal + 1.0 / factor[j];
      if (M->kind == 1) {
        SetMatValue(M, j, j, updated);
      } else {
        DenseAt(M, j, j) = updated;
      }
    }
  }
}

// M is cleared and rebuilt column by column from E or A according to each mode; CompleteJacobian
// then adds the diagonal.
extern "C" int AssembleStabilizingMatrix(int n, int *modes, double h, double *factor,
                                         SparseMatrix *M, SparseMatrix *E, SparseMatrix *A) {
  const int lockNonPropagating = qor::InitSettings().LOCKNONPROP;
  ResetSparseMatrix(M);
  for (int j = 0; j < n; ++j) {
    // Mode 3 is decided afresh on every assembly, so a column of A that is no longer zero returns
    // the unknown to free.
    if (modes[j] == 3) modes[j] = 0;
    SparseMatrix *source = IsHeldMode(modes[j]) ? E : A;
    if (modes[j] == 0 && lockNonPropagating != 0 && ColumnIsZero(A, j)) {
      // The state influences no residual: hold it and solve for its derivative.
      modes[j] = 3;
      source = E;
    }
    CopyColumn(source, M, j);
  }
  CompleteJacobian(n, modes, h, M, factor);
  return 0;
}

// Uses the shared buffer as swap scratch. Only entries larger than the incoming *max qualify, so
// passing 0 finds the largest non-zero entry.
extern "C" void DoColumnOps(int n, double *a, int start, double *max, int *order) {
  double *buffer = Grown(Structure().buffer, n, "DoColumnOps");
  auto at = [a, n](int r, int c) -> double & {
    return a[static_cast<size_t>(r) + static_cast<size_t>(c) * static_cast<size_t>(n)];
  };
  int bestRow = start, bestColumn = start;
  for (int r = start; r < n; ++r) {
    for (int c = start + 1; c < n; ++c) {
      if (std::fabs(at(r, c)) > *max) {
        *max = std::fabs(at(r, c));
        bestRow = r;
        bestColumn = c;
      }
    }
  }
  // This also returns on NaN, leaving *max unchanged; MyGetRank then treats the trailing block as
  // zero.
  if (!(*max > 0.0)) return;
  // When called from MyGetRank, column start is zero in rows start and below, so only the later
  // columns need swapping.
  if (bestRow != start) {
    for (int c = start + 1; c < n; ++c) std::swap(at(start, c), at(bestRow, c));
  }
  for (int r = start; r < n; ++r) buffer[r] = at(r, start);
  for (int r = start; r < n; ++r) at(r, start) = at(r, bestColumn);
  for (int r = start; r < n; ++r) at(r, bestColumn) = buffer[r];
  // order records which original column now sits at each position; AnalyzeJac reads it through M's
  // pivots.
  std::swap(order[start], order[bestColumn]);
}

// Dense elimination with row pivoting, falling back to a column swap when a column has no non-zero
// pivot. The return value is the first position whose trailing block is exactly zero; a 3x3 matrix
// with an all-zero last trailing entry yields 2.
extern "C" int MyGetRank(SparseMatrix *M) {
  if (M == nullptr) return 0;
  if (M->kind == 1) return SparseGetRank(M);
  const int n = M->columns;
  // The pivot vector is reused to hold the column order.
  int *order = M->pivots;
  double *a = M->values;
  auto at = [a, n](int r, int c) -> double & {
    return a[static_cast<size_t>(r) + static_cast<size_t>(c) * static_cast<size_t>(n)];
  };
  for (int k = 0; k < n; ++k) order[k] = k;
  for (int k = 0; k < n; ++k) {
    int pivotRow = k;
    double largest = std::fabs(at(k, k));
    for (int r = k + 1; r < n; ++r) {
      if (std::fabs(at(r, k)) > largest) {
        largest = std::fabs(at(r, k));
        pivotRow = r;
      }
    }
    // This is an exact zero test: column k is zero in rows k and below.
    if (largest == 0.0) {
      double max = 0.0;
      DoColumnOps(n, a, k, &max, order);
      // The whole trailing block is zero, so the rank is k; order[k..n-1] lists the unused
      // columns.
      if (max == 0.0) return k;
    } else if (pivotRow != k) {
      // Columns left of k are never read again, so the swap starts at k.
      for (int c = k; c < n; ++c) std::swap(at(pivotRow, c), at(k, c));
    }
    for (int r = k + 1; r < n; ++r) {
      const double f = at(r, k) / at(k, k);
      if (f == 0.0) continue;
      // Entries below the diagonal in column k are left as they are, since later steps never read
      // them.
      for (int c = k + 1; c < n; ++c) at(r, c) -= at(k, c) * f;
    }
  }
  return n;
}

// Lists the unknowns the elimination could not use, then tries each single unlock (2 to 0) and
// lock (0 to 2). Each trial reassembles M and ranks it, then restores the mode; M ends up
// destroyed by the last trial.
extern "C" void AnalyzeJac(int n, int rank, int *modes, double h, double *factor,
                           SparseMatrix *M, SparseMatrix *E, SparseMatrix *A) {
  qorfprintf(stderr, "\n\nLinearization indicates that the system with\n");
  qorfprintf(stderr, "current locked variables and starting values\n");
  qorfprintf(stderr, "may not be solvable.\n");
  qorfprintf(stderr, "\nThere are %d states. Rank of Jacobian is %d.\n", n, rank);
  qorfprintf(stderr, "Cannot solve due to the following state variable(s):\n");
  // The rank computation placed the unknowns it could not use last.
  const std::vector<int> order(M->pivots, M->pivots + n);
  // order holds 0-based indices, and PrintStateTitle is given 1-based ones.
  for (int p = n - 1; p >= rank; --p) PrintStateTitle(stderr, order[static_cast<size_t>(p)] + 1);

  bool helped = false;
  // One single change of a held or free unknown at a time, undone afterwards.
  auto trial = [&](int from, int to, const char *raises, const char *solves) {
    // trials counts the unknowns that were in mode from; the caller uses the count to decide
    // whether multi-state advice is worth printing.
    int trials = 0;
    for (int k = 0; k < n; ++k) {
      if (modes[k] != from) continue;
      ++trials;
      modes[k] = to;
      AssembleStabilizingMatrix(n, modes, h, factor, M, E, A);
      const int r = MyGetRank(M);
      if (r > rank) {
        helped = true;
        qorfprintf(stderr, raises, r);
        PrintStateTitle(stderr, k + 1);
        // A rank equal to n means this single change alone makes the matrix full rank.
        if (r == n) qorfprintf(stderr, "%s", solves);
      }
      modes[k] = from;
    }
    return trials;
  };
  const int unlockTrials =
      trial(2, 0, "Unlocking the following state increases the rank of Jacobian: new rank is %d\n",
            "Unlocking the previous state solves the Jacobian ranking problem\n");
  const int lockTrials =
      trial(0, 2, "Locking the following state increases the rank of Jacobian: new rank is %d\n",
            "Locking the previous state solves the Jacobian ranking problem\n");
  if (!helped) {
    qorfprintf(stderr, "   Changing the locked/unlocked status of a single\n");
    qorfprintf(stderr, "   state does not help.\n");
    // Changing two or more states is only possible when there was more than one candidate.
    if (unlockTrials > 1) qorfprintf(stderr, "   Try unlocking two or more locked states.\n\n");
    if (lockTrials > 1) qorfprintf(stderr, "   Try locking two or more unlocked states.\n\n");
  }
  qorfprintf(stderr, "Will try to do run anyway!\n");
}

extern "C" int ComputeMode(GlobalSystem *system, SparseMatrix *matrix, int n, int nStates,
                           double t, double *y, double *yp, double *scratch, int *modes,
                           double *factor, const int *isConstraint, double *h, int *jcalc) {
  StructureState &state = Structure();
  qor::ConsistentInitSettings &settings = qor::InitSettings();
  int flag = 1;
  // The residual is evaluated at the current point before linearising.
  system->slots.residual(system, t, y, yp, scratch, &flag);

  const bool stabilising = isstabrun_() != 0;
  if (state.initialize == 1) {
    for (int i = 0; i < n; ++i) {
      if (i < nStates) {
        // Stabilising runs hold only the locked states; other runs hold every state.
        modes[i] = stabilising ? (IsStateLocked(i) != 0 ? 2 : 0) : 2;
      } else if (isConstraint != nullptr && isConstraint[i] != 0) {
        modes[i] = 1;
      } else {
        modes[i] = stabilising ? 0 : 2;
        state.there_are_imp_states = 1;
      }
    }
  } else if (!stabilising) {
    for (int i = 0; i < n; ++i) {
      if (modes[i] != 1) modes[i] = 2;
    }
  }
  state.initialize = 0;
  if (*h < 0.0) *h = kNoPseudoTime;
  // With no unknowns there is nothing to factorise, so the caller must rebuild.
  if (n < 1) {
    *jcalc = -1;
    return state.there_are_imp_states;
  }

  // E and A use the same storage kind as matrix.
  SparseMatrix *E = GetSparseMatrixPtr(n, n, matrix->kind);
  SparseMatrix *A = GetSparseMatrixPtr(n, n, matrix->kind);
  if (E == nullptr || A == nullptr) {
    FreeSparseMatrix(E);
    FreeSparseMatrix(A);
    MemoryError("ComputeMode");
  }
  ResetSparseMatrix(E);
  ResetSparseMatrix(A);

  int best = 0;
  for (int pass = 0; pass < kRankPasses; ++pass) {
    ResetSparseMatrix(matrix);
    if (pass == 0) {
      // Only pass 0 linearises, filling E and A; later passes reassemble from them with a smaller
      // h.
      if (NewDDoLinearAnalysis(system, n, t, y, yp, modes, *h, matrix, factor, E, A) == -1) {
        // E and A are gone with the failed linearisation.
        *jcalc = -1;
        *h = 1.0;
        return state.there_are_imp_states;
      }
      UpJacCount(system);
    } else {
      AssembleStabilizingMatrix(n, modes, *h, factor, matrix, E, A);
    }
    const int rank = MyGetRank(matrix);
    // A rank that falls as h shrinks ends the search with that lower rank, so *jcalc becomes -1.
    if (rank < best) {
      best = rank;
      break;
    }
    best = rank;
    // Full rank stops the loop with h at the step that achieved it; otherwise h is divided by
    // 1000.
    if (best == n) break;
    // The diagnostic report runs only at the plain Newton step; it overwrites matrix, but the next
    // pass resets it.
    if (*h == kNoPseudoTime && settings.DIAGNOSTICS != 0) {
      AnalyzeJac(n, best, modes, *h, factor, matrix, E, A);
    }
    *h /= 1000.0;
  }

  if (best == n) {
    // The rank computation destroyed M: build it again at the step found.
    AssembleStabilizingMatrix(n, modes, *h, factor, matrix, E, A);
    // scratch is the condition work vector; the estimate is stored in RCOND, and SetDamping
    // receives the accepted step.
    if (FactoriseWithCondition(matrix, n, scratch) == 0) {
      *jcalc = 0;
      SetDamping(*h);
    } else {
      *jcalc = -1;
    }
  } else {
    *jcalc = -1;
  }
  FreeSparseMatrix(E);
  FreeSparseMatrix(A);
  return state.there_are_imp_states;
}

// Builds each column by a one-sided difference in y or y', retrying with larger steps while the
// column is all zero. It can switch a non-propagating free unknown to mode 3, then adds the
// pseudo-time diagonal and factorises, reusing column as work space.
extern "C" void myjac(GlobalSystem *system, SparseMatrix *matrix, int *n, double *t, double *y,
                      double *yp, double *delta, int *ier, double *wt, double *uround, double *h,
                      int *modes, double *factor) {
  StructureState &state = Structure();
  const int size = *n;
  double *column = Grown(state.column, size, "myjac");
  // sqrt(uround) is taken once per process, so later uround values are ignored until a reset.
  if (state.squr < 0.0) state.squr = std::sqrt(*uround);
  const int lockNonPropagating = qor::InitSettings().LOCKNONPROP;

  ResetSparseMatrix(matrix);
  *ier = 0;
  UpJacCount(system);
  setisJacobianEvaluation_(1);
  // Every perturbed evaluation starts from the memories the base residual
  // left, and the Jacobian leaves none behind.
  qor::JacobianMemoryScope memories;
  for (int j = 0; j < size; ++j) {
    if (modes[j] == 3) modes[j] = 0;
    // A second attempt happens only when the first switches the unknown to mode 3.
    for (int attempt = 0; attempt < 2; ++attempt) {
      const bool valueUnknown = !IsHeldMode(modes[j]);
      // u aliases y[j] or yp[j], so writes through u perturb the vector itself.
      double &u = valueUnknown ? y[j] : yp[j];
      double increment = state.squr * std::fmax(std::fabs(u), std::fabs(wt[j]));
      // Only a zero tolerance at u = 0 gives a zero increment, which no
      // growth could lift: give it a positive floor.
      if (increment == 0.0) increment = state.squr;
      increment = qor_d_sign(&increment, &u);
      // The increment exactly representable at u, grown while it rounds away.
      double d = (u + increment) - u;
      // The loop grows the increment tenfold until adding it changes u, so d is never zero.
      while (d == 0.0) {
        increment *= 10.0;
        d = (u + increment) - u;
      }
      const double savedY = y[j];
      const double savedYp = yp[j];
      u = u + d;
      for (int evaluation = 0; evaluation < 3; ++evaluation) {
        // A perturbed value is evaluated with its derivative set to zero; both are restored after
        // the retries.
        if (valueUnknown) yp[j] = 0.0;
        memories.BeforePerturbation();
        // Fewer zeros than size ends the retries; otherwise d grows by 100 each time, for example
        // 1e-8, then 1e-6, then 1e-4, over at most three evaluations.
        const int zeros = GetColumnOfJac(system, size, j, d, *t, y, yp, delta, column);
        if (zeros < size) break;
        if (evaluation == 2) break;
        d *= 100.0;
        // u is set from the saved value plus the new d, so the steps do not accumulate.
        u = (valueUnknown ? savedY : savedYp) + d;
      }
      y[j] = savedY;
      yp[j] = savedYp;
      // The column is kept unless LOCKNONPROP is on, the unknown is free and every entry came out
      // zero.
      if (lockNonPropagating == 0 || modes[j] != 0 || AllZeros(size, column) == 0) break;
      // The state propagates nothing: hold it and perturb its derivative.
      modes[j] = 3;
    }
    if (matrix->kind == 1) {
      IncludeExpandedColumnToSparseMatrix(matrix, column, j);
    } else {
      for (int r = 0; r < size; ++r) DenseAt(matrix, r, j) = column[r];
    }
  }
  // The memory scope is closed before CompleteJacobian and the factorisation.
  memories.Finish();
  CompleteJacobian(size, modes, *h, matrix, factor);
  setisJacobianEvaluation_(0);
  *ier = FactoriseWithCondition(matrix, size, column);
}
