// One Jacobian column of a generated network by partial re-evaluation.
//
// The frame: the time of the evaluation recorded, the integrator's
// derivatives into the derivative entries the list reaches, the variables
// the list can write saved, the column's list walked, those variables
// restored, the evaluation counted. A column re-runs a few dozen of the
// network's thousands of assignments: starting, saving and restoring only
// what it reaches keeps its cost with what it re-runs. The
// list runs with the residual's own bound arguments and the shared inline
// forms, so every assignment is computed bit for bit as the residual computes
// it at the same point.
//
// What a column leaves alone, on purpose: it does not make the system
// current, scatter the other unknowns, touch the discontinuity record's old
// and new flags (branch functions that read the old flag follow the preceding
// residual), merge or check submodel flags, serve perturbation requests, mask
// rows by the enable flags, write states back, clear a pending step-reduction
// request or the first-call mark. The per-instance stores and library caches
// keep what the re-run steps leave in them. A fatal condition inside a step
// leaves through the exit path without restoring the variables: the run is
// over then.
#include <algorithm>

#include "circuit/engine/evaluator.h"
#include "circuit/engine/inline_forms.h"
#include "circuit/engine/jres.h"
#include "runtime/qorutils.h"
#include "tpf/registry.h"

namespace qorcircuit {
namespace {

// The two-phase bookkeeping adds every volume's mass and volume into its
// fluid's outputs through pointers it keeps (set by the fluid-properties
// submodel at each evaluation), not through the volume's arguments: a column
// that re-runs a volume writes them too. Calls fn on each such output inside
// the variables.
template <typename Fn>
void ForEachLibraryOutput(const GlobalSystem *system, Fn fn) {
  const TPF_iconesp *r = tpf_get_iconesp_struct_();
  if (r == nullptr) return;
  const double *begin = system->variables;
  const double *end = begin + system->numVariables;
  const int fluids = std::min(r->fluid_count, TPF_MAX_FLUID_OUTPUTS);
  for (int f = 1; f < fluids; ++f)
    for (double *out : {r->mass_out[f], r->volume_out[f]})
      if (out != nullptr && out >= begin && out < end) fn(out);
}

}  // namespace

void Evaluator::SaveColumnWrites(const double *vars, int column) {
  const int *slot = columnWrites_.data() + columnWriteStart_[column];
  const int count = columnWriteStart_[column + 1] - columnWriteStart_[column];
  for (int i = 0; i < count; ++i) savedWrites_[i] = vars[slot[i]];
  savedOutputs_.clear();
  ForEachLibraryOutput(boundSystem_, [this](double *out) { savedOutputs_.emplace_back(out, *out); });
}

void Evaluator::RestoreColumnWrites(double *vars, int column) {
  const int *slot = columnWrites_.data() + columnWriteStart_[column];
  const int count = columnWriteStart_[column + 1] - columnWriteStart_[column];
  for (int i = 0; i < count; ++i) vars[slot[i]] = savedWrites_[i];
  for (const auto &[out, value] : savedOutputs_) *out = value;
}

void Evaluator::Column(GlobalSystem *system, double t, double *y, double *yp, double *delta,
                       int column) {
  const QorNetworkTables &net = tables_;
  double *const vars = system->variables;

  // 1. The instance word.
  int number = 1;
  if (system != boundSystem_) BindArguments(system, system->y);

  // 3. The time the submodels see; holding the inputs does not alter it.
  SetTimeAtThisStep(isstabrun_() != 0 ? system->options->stabilizingStartTime : t);

  // 5, 6. An index outside the unknowns, negative ones included, has no list
  // and writes nothing.
  if (static_cast<unsigned>(column) < static_cast<unsigned>(net.numUnknowns)) {
    // 2. The derivatives the column's steps are handed or its rows read
    // start from the integrator's; no step reaches the others.
    const int *entry = columnDerivatives_.data() + columnDerivativeStart_[column];
    const int entries = columnDerivativeStart_[column + 1] - columnDerivativeStart_[column];
    for (int i = 0; i < entries; ++i) derivatives_[entry[i]] = yp[entry[i]];
    // 4. What the list can write.
    SaveColumnWrites(vars, column);
    // The locked flag is the columns' own word, put back to 1 before every
    // call: a submodel may write its flag, and such a write must neither
    // reach a later call nor outlive the column. The flag arguments point at
    // it until a residual points them at its own.
    int &locked = columnFlag_;
    locked = QOR_DISCON_LOCKED;
    if (!flagsOnColumn_) {
      for (int position : runFlagPositions_) runArgs_[position] = &locked;
      flagsOnColumn_ = true;
    }
    for (int s = net.columnStart[column]; s < net.columnStart[column + 1]; ++s) {
      const QorNetStep &step = net.columnSteps[s];
      switch (step.kind) {
        case QOR_NET_STEP_STATE_STORE:
        case QOR_NET_STEP_IMPLICIT_RESET:
          vars[net.StateMap[step.index]] = y[step.index];
          break;
        case QOR_NET_STEP_EQUATION: {
          const QorNetEquation &q = net.equations[step.index];
          EvaluateEquation(q, vars, rp_[q.instance]);
          break;
        }
        case QOR_NET_STEP_IMPLICIT_ROW:
          delta[step.index] = vars[net.StateMap[step.index]] - y[step.index];
          break;
        case QOR_NET_STEP_ROW:
          delta[step.index] = derivatives_[step.index] - yp[step.index];
          break;
        default:  // a run call or a macro piece
          locked = QOR_DISCON_LOCKED;
          CallSubmodel(step, number, vars);
          break;
      }
      NotifyStep(step.kind, step.index);
    }
    // 7.
    RestoreColumnWrites(vars, column);
  }

  // 8.
  UpFECount(system);
}

}  // namespace qorcircuit
