// The integrator's iteration matrix (ddajac) and the consistent
// initialisation's columns (GetColumnOfJac) on the column fixture network
// qorjacfix_ (six unknowns, so both form their columns by partial
// re-evaluation): through the Jacobian-column slot, and in a process of its
// own after QORDisableOptimizedSolver(1) through full residuals, with the
// same result bit for bit.
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <vector>

#include "circuit/engine/evaluator.h"
#include "solvers/dassl/dassl_support.h"
#include "linalg/linpack.h"
#include "support/column_fixture.h"

namespace {

using qortest::ColumnFixture;

// Counts the columns run (each opens with the store of its unknown).
struct ColumnCounter : qorcircuit::StepObserver {
  double columns = 0;
  void OnStep(int kind, int) override {
    if (kind == QOR_NET_STEP_STATE_STORE) columns += 1;
  }
};

// Runs produce() in a child process and returns the doubles it produced; the
// child's choice of Jacobian path cannot leak into this process.
std::vector<double> InChild(const std::function<std::vector<double>()> &produce) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::vector<double> values;
    try {
      values = produce();
    } catch (...) {
      _exit(3);
    }
    const size_t bytes = values.size() * sizeof(double);
    const char *at = reinterpret_cast<const char *>(values.data());
    for (size_t done = 0; done < bytes;) {
      const ssize_t n = write(fds[1], at + done, bytes - done);
      if (n <= 0) _exit(4);
      done += size_t(n);
    }
    _exit(0);
  }
  close(fds[1]);
  std::vector<char> bytes;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
  close(fds[0]);
  int status = -1;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  std::vector<double> values(bytes.size() / sizeof(double));
  if (!values.empty()) std::memcpy(values.data(), bytes.data(), values.size() * sizeof(double));
  return values;
}

class IterationMatrix : public ColumnFixture {
 protected:
  // Starts the run and, at a point off the trajectory, forms the iteration
  // matrix once and every column of the consistent initialisation; returns
  // the factored matrix, its pivots, the factorisation's status, the columns,
  // and last the number of columns the slot ran.
  std::vector<double> Matrix(bool optimised) {
    if (!optimised) QORDisableOptimizedSolver(1);
    if (_constructFileNames(circuit.c_str(), nullptr) != 0 || Init() != 0) return {};
    GlobalSystem *system = GetGlobalSystem();
    int n = system->numUnknowns;
    std::vector<double> y = {2.5, 1.75, 1.25, 0.5, 0.25, 0.625};
    std::vector<double> yp = {0.5, -0.25, 0.125, 1.0, 0.0, 0.0};
    std::vector<double> delta(size_t(n), 0.0), e(size_t(n), 0.0), wt(size_t(n), 1e-3);
    std::vector<int> iwork(40, 0);
    iwork[3] = 2;
    double x = 0.25, cj = 10.0, h = 0.01, uround = d1mach();
    int ires = 1, ier = -1, ntemp = n + 1;
    system->slots.residual(system, x, y.data(), yp.data(), delta.data(), &ires);
    SparseMatrix *matrix = GetSparseMatrixPtr(n, n, 0);
    ColumnCounter counter;
    qorcircuit::SetStepObserver(&counter);
    ddajac(system, matrix, &n, &x, y.data(), yp.data(), delta.data(), &cj, &h, &ier, wt.data(), e.data(),
           nullptr, iwork.data(), &uround, &ntemp);
    std::vector<double> out(matrix->values, matrix->values + size_t(n) * size_t(n));
    for (int i = 0; i < n; ++i) out.push_back(matrix->pivots[i]);
    out.push_back(ier);
    FreeSparseMatrix(matrix);
    // The consistent initialisation's columns, each perturbing one unknown.
    std::vector<double> column(size_t(n), 0.0);
    for (int c = 0; c < n; ++c) {
      const double del = 1e-7;
      std::vector<double> yq = y;
      yq[size_t(c)] += del;
      GetColumnOfJac(system, n, c, del, x, yq.data(), yp.data(), delta.data(), column.data());
      out.insert(out.end(), column.begin(), column.end());
    }
    qorcircuit::SetStepObserver(nullptr);
    out.push_back(counter.columns);
    return out;
  }
};

TEST_F(IterationMatrix, ColumnsAndFullResidualsGiveTheSameMatricesBitForBit) {
  const std::vector<double> full = InChild([this] { return Matrix(false); });
  const std::vector<double> columns = Matrix(true);
  const size_t n = 6;
  ASSERT_EQ(columns.size(), n * n + n + 1 + n * n + 1);
  ASSERT_EQ(full.size(), columns.size());
  EXPECT_EQ(columns[n * n + n], 0.0) << "factorisation";
  EXPECT_EQ(columns.back(), double(2 * n)) << "one column call per unknown, in each routine";
  EXPECT_EQ(full.back(), 0.0) << "no column call with the optimisation off";
  EXPECT_EQ(std::memcmp(full.data(), columns.data(), (columns.size() - 1) * sizeof(double)), 0);
  // The columns are not trivially equal: the matrix couples the unknowns.
  int offDiagonal = 0;
  for (size_t c = 0; c < n; ++c)
    for (size_t r = 0; r < n; ++r)
      if (r != c && columns[c * n + r] != 0.0) ++offDiagonal;
  EXPECT_GE(offDiagonal, 4);
}

// A whole run through the exports takes its Jacobians by columns; after
// QORDisableOptimizedSolver(1), in a process of its own, none, and the
// results are the same bit for bit.
TEST_F(IterationMatrix, ARunTakesItsJacobiansThroughTheSlot) {
  auto run = [this](bool optimised) {
    if (!optimised) QORDisableOptimizedSolver(1);
    EXPECT_EQ(_constructFileNames(circuit.c_str(), nullptr), 0);
    ColumnCounter counter;
    qorcircuit::SetStepObserver(&counter);
    const qortest::ResultsFile results = RunToOne(1e-8);
    qorcircuit::SetStepObserver(nullptr);
    std::vector<double> out{counter.columns};
    for (const std::vector<double> &row : results.rows) out.insert(out.end(), row.begin(), row.end());
    return out;
  };
  const std::vector<double> full = InChild([&] { return run(false); });
  const std::vector<double> columns = run(true);
  ASSERT_FALSE(full.empty());
  ASSERT_EQ(full.size(), columns.size());
  EXPECT_EQ(full[0], 0.0);
  EXPECT_GT(columns[0], 0.0);
  EXPECT_EQ(std::memcmp(full.data() + 1, columns.data() + 1, (full.size() - 1) * sizeof(double)), 0);
}

}  // namespace
