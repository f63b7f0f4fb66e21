// The table-driven evaluator of a generated network: it starts and ends the
// network from its tables (parameter file, initialisation calls in generated
// order, states from old results, stores cleared at the end) and evaluates
// it: the residual, and the Jacobian columns by partial re-evaluation. Every pointer an evaluation passes is resolved once per start-up into
// flat argument arrays; the generated thunks unpack them into the by-address
// signatures of the submodel functions.
#ifndef QOR_CIRCUIT_EVALUATOR_H
#define QOR_CIRCUIT_EVALUATOR_H

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "circuit/engine/network_tables.h"
#include "runtime/global_system.h"
#include "solvers/jacobian_column_rows.h"

namespace qorcircuit {

// A thunk calls one submodel function with the instance number and the
// call's resolved arguments, in the order of the tables.
using CallThunk = void (*)(int *instance, void *const *args);
using MacroThunk = double (*)(int *instance, void *const *args);

// The functions of one type of the network; null where the network does not
// call them (a type it does not use, a type without a run function).
struct TypeThunks {
  CallThunk init;
  CallThunk run;
  const MacroThunk *macros;  // by macro number
  int numMacros;
};

// Records what an evaluation does, for tests: every step of the list as it
// runs (QOR_NET_STEP_ROW for each derivative row formed). Unset, evaluations
// pay one predictable test per step.
class StepObserver {
 public:
  virtual ~StepObserver() = default;
  virtual void OnStep(int kind, int index) = 0;
};
// Installs the process-wide observer (null removes it).
void SetStepObserver(StepObserver *observer);

namespace detail {
extern StepObserver *stepObserver;
}
// Reports one step to the observer, when one is installed.
inline void NotifyStep(int kind, int index) {
  if (detail::stepObserver != nullptr) detail::stepObserver->OnStep(kind, index);
}

class Evaluator {
 public:
  // tables and thunks are the network's generated constant data.
  Evaluator(const QorNetworkTables *tables, const TypeThunks *thunks);
  Evaluator(const Evaluator &) = delete;
  Evaluator &operator=(const Evaluator &) = delete;

  const QorNetworkTables &tables() const { return tables_; }

  // Start-up and end of a run.
  void Input(GlobalSystem *system);
  void Initialize(GlobalSystem *system, double *y);
  void SetInitValues(GlobalSystem *system);
  void ResetStores();

  // The residual: delta[0..n-1] from the unknowns y and their derivatives yp
  // under the discontinuity protocol, *ires the merged flag.
  void Residual(GlobalSystem *system, double t, double *y, double *yp, double *delta, int *ires);

  // One Jacobian column by partial re-evaluation: the rows of delta that
  // depend on unknown `column`, from the column's list of residual steps run
  // with the flag locked at 1; every variable is as before afterwards (the
  // ones the list can write are saved and put back).
  void Column(GlobalSystem *system, double t, double *y, double *yp, double *delta, int column);
  // The rows each column writes, laid out for the routine `column` that
  // evaluates the columns through this evaluator; no routine when the tables
  // hold no column lists.
  QorColumnRows ColumnRows(QorJacColumnFn column) const;

  // Per-instance parameter slices and stores, null where the type has none.
  double *RealParams(int instance) const { return rp_[instance]; }
  int *IntParams(int instance) const { return ip_[instance]; }
  char **TextParams(int instance) const { return tp_[instance]; }
  double *RealStore(int instance) const { return rs_[instance]; }
  int *IntStore(int instance) const { return is_[instance]; }

 private:
  // A parameter-table entry the host set, with its value as the host left it.
  struct HostValue {
    int entry;
    int kind;
    int integer = 0;
    double real = 0.0;
    std::optional<std::string> text;
  };

  void ResolveParameterPointers();
  void BindArguments(GlobalSystem *system, double *y);
  void BindCalls(const QorNetCall *calls, int numCalls, const QorNetArg *args,
                 std::vector<void *> &bound, std::vector<int> &flagPositions,
                 GlobalSystem *system, double *y);
  void BindMacros(GlobalSystem *system, double *y);
  void *Resolve(const QorNetArg &arg, int instance, GlobalSystem *system, double *y,
                size_t position, std::vector<int> &flagPositions);
  void CheckEquations(GlobalSystem *system) const;
  // The rows each column's list forms, from the tables.
  void ListColumnRows();
  // The variable slots each column's list can write, from the tables.
  void ListColumnWrites();
  // Saves what column `column` can write: its slots and the outputs the
  // libraries write behind the arguments; RestoreColumnWrites puts them back.
  void SaveColumnWrites(const double *vars, int column);
  void RestoreColumnWrites(double *vars, int column);
  // Runs the submodel of a run or macro step with the bound arguments (a
  // macro piece's result into its slot), number being the instance word;
  // returns the instance.
  const QorNetInstance &CallSubmodel(const QorNetStep &step, int &number, double *vars);
  void SaveHostValues();
  void RestoreHostValues();

  const QorNetworkTables &tables_;
  const TypeThunks *thunks_;

  std::vector<double *> rp_;
  std::vector<int *> ip_;
  std::vector<char **> tp_;
  std::vector<double *> rs_;
  std::vector<int *> is_;

  // Resolved arguments of every initialisation call, run call and macro
  // piece, laid out as the tables' argument arrays.
  std::vector<void *> initArgs_;
  std::vector<void *> runArgs_;
  std::vector<void *> macroArgs_;
  // Positions in runArgs_ of the flag argument, pointed at the evaluation's
  // own flag on entry (the residual's running flag, a column's locked one).
  std::vector<int> runFlagPositions_;
  // The derivative entries that run calls write; each evaluation starts them
  // from the integrator's derivatives.
  std::vector<double> derivatives_;
  // Pairs nobody reads, for outputs a function writes that the network lacks.
  std::vector<double> scratch_;
  size_t scratchUsed_ = 0;

  // Column c can write the slots columnWrites_[columnWriteStart_[c] ..
  // columnWriteStart_[c + 1]): the variable arguments of its run calls and
  // macro pieces that are not only read, its macro results, equation targets
  // and state stores.
  // savedWrites_ holds their values during the column, savedOutputs_ those
  // of the library outputs.
  std::vector<int> columnWriteStart_;
  std::vector<int> columnWrites_;
  std::vector<double> savedWrites_;
  std::vector<std::pair<double *, double>> savedOutputs_;
  // Column c forms the rows columnRows_[columnRowStart_[c] ..
  // columnRowStart_[c + 1]), increasing.
  std::vector<int> columnRowStart_;
  std::vector<int> columnRows_;
  // Column c reads or writes the derivative entries columnDerivatives_[
  // columnDerivativeStart_[c] .. columnDerivativeStart_[c + 1]): those its run
  // calls and macro pieces are handed and those its rows read.
  std::vector<int> columnDerivativeStart_;
  std::vector<int> columnDerivatives_;
  // The locked flag word of the columns, and whether the run calls' flag
  // arguments point at it (the residual points them at its own flag).
  int columnFlag_ = 0;
  bool flagsOnColumn_ = false;

  // The system the arguments were resolved for.
  GlobalSystem *boundSystem_ = nullptr;
  // The discontinuity record's old and new flag words, fetched on the first
  // evaluation of every run.
  int *oldFlag_ = nullptr;
  int *newFlag_ = nullptr;

  std::vector<HostValue> hostValues_;
  bool hostValuesSaved_ = false;
};

}  // namespace qorcircuit

#endif
