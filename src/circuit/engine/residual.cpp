// The residual of a generated network: the unknowns scattered into their
// slots, the evaluation list walked under the discontinuity protocol (run
// calls and macro pieces, the inline equations between them, the implicit
// equation right after its producer), then the rows, the enable mask, the
// write-back of states a submodel reset, and the count. Nothing is allocated
// per call: the flags and instance numbers live on the frame, every pointer
// was resolved at start-up.
#include "circuit/engine/evaluator.h"
#include "circuit/engine/inline_forms.h"
#include "runtime/qorutils.h"
#include "solvers/linear_analysis/la_linearise.h"

namespace qorcircuit {

namespace detail {
StepObserver *stepObserver = nullptr;
}

void SetStepObserver(StepObserver *o) { detail::stepObserver = o; }

const QorNetInstance &Evaluator::CallSubmodel(const QorNetStep &step, int &number, double *vars) {
  const bool isRun = step.kind == QOR_NET_STEP_RUN;
  const int global = isRun ? tables_.runCalls[step.index].instance : tables_.macros[step.index].instance;
  const QorNetInstance &inst = tables_.instances[global];
  const TypeThunks &type = thunks_[inst.type];
  number = inst.number;
  if (isRun) {
    type.run(&number, runArgs_.data() + tables_.runCalls[step.index].firstArg);
  } else {
    const QorNetMacro &macro = tables_.macros[step.index];
    vars[macro.result] = type.macros[macro.macro](&number, macroArgs_.data() + macro.firstArg);
  }
  return inst;
}

void Evaluator::Residual(GlobalSystem *system, double t, double *y, double *yp, double *delta,
                         int *ires) {
  const QorNetworkTables &net = tables_;
  const int nx = net.numExplicit;
  double *const vars = system->variables;

  // 1. The derivatives start as the integrator's; the implicit rows are
  // overwritten by their equations.
  for (int i = 0; i < nx; ++i) derivatives_[i] = yp[i];
  for (int k = nx; k < net.numUnknowns; ++k) delta[k] = yp[k];
  SetGlobalSystem(system);
  if (system != boundSystem_) BindArguments(system, system->y);

  // 2, 3. The current and the entry flag; the record's flag words once a run.
  int flag = *ires;
  const int entry = *ires;
  for (int position : runFlagPositions_) runArgs_[position] = &flag;
  flagsOnColumn_ = false;
  if (system->firstCall != 0 || oldFlag_ == nullptr) GetFlagAddresses(&oldFlag_, &newFlag_);

  // 4. A panic request left by an earlier evaluation is dropped.
  int panic = 0;
  (void)getredstep();

  // 5. The time the submodels see.
  if (isstabrun_() != 0)
    t = system->options->stabilizingStartTime;
  else if (entry == QOR_DISCON_CHECKING)
    SetSimTime(t);
  SetTimeAtThisStep(t);

  // 6, 7. Scatter, then a perturbation of a state applies at once.
  for (int k = 0; k < net.numUnknowns; ++k) vars[net.StateMap[k]] = y[k];
  if (*ires == QOR_DISCON_PERTURB) DPerturbIfNecessary(ires);

  // 8. The evaluation list.
  const QorNetStep *steps = net.evalSteps;
  for (int s = 0; s < net.numEvalSteps; ++s) {
    const QorNetStep &step = steps[s];
    if (step.kind == QOR_NET_STEP_EQUATION) {
      const QorNetEquation &q = net.equations[step.index];
      EvaluateEquation(q, vars, rp_[q.instance]);
      NotifyStep(step.kind, step.index);
      if (*ires == QOR_DISCON_PERTURB) DPerturbIfNecessary(ires);
      continue;
    }
    if (step.kind == QOR_NET_STEP_IMPLICIT_ROW) {
      delta[step.index] = vars[net.StateMap[step.index]] - y[step.index];
      NotifyStep(step.kind, step.index);
      continue;
    }
    if (step.kind == QOR_NET_STEP_IMPLICIT_RESET) {
      vars[net.StateMap[step.index]] = y[step.index];
      NotifyStep(step.kind, step.index);
      continue;
    }

    // A submodel step: run call or macro piece.
    *newFlag_ = flag;
    *oldFlag_ = *newFlag_;
    int number = 0;
    const QorNetInstance &inst = CallSubmodel(step, number, vars);
    NotifyStep(step.kind, step.index);
    if (flag <= QOR_DISCON_CHECKING) flag = getnfg_();
    // The implicit equation closes right after its producer, before the
    // producer's flag is merged.
    while (s + 1 < net.numEvalSteps && (steps[s + 1].kind == QOR_NET_STEP_IMPLICIT_ROW ||
                                        steps[s + 1].kind == QOR_NET_STEP_IMPLICIT_RESET)) {
      const QorNetStep &implicit = steps[++s];
      const int slot = net.StateMap[implicit.index];
      if (implicit.kind == QOR_NET_STEP_IMPLICIT_ROW)
        delta[implicit.index] = vars[slot] - y[implicit.index];
      else
        vars[slot] = y[implicit.index];
      NotifyStep(implicit.kind, implicit.index);
    }
    if (*ires == QOR_DISCON_PERTURB)
      DPerturbIfNecessary(ires);
    else if (entry != QOR_DISCON_PERTURB)
      resdis(ires, &flag, &entry, net.types[inst.type].name, number, &panic);
  }

  // 9, 10. The rows, masked by the enable flags; implicit rows unmasked.
  for (int i = 0; i < nx; ++i) {
    delta[i] = derivatives_[i] - yp[i];
    delta[i] = getStateStatus_(&i) * delta[i];
    NotifyStep(QOR_NET_STEP_ROW, i);
  }

  // 11. States a submodel reset go back to the integrator after a free
  // evaluation that nothing raised.
  if (*ires == QOR_DISCON_FREE)
    for (int k = 0; k < nx; ++k) ChangeState(&y[k], vars[net.StateMap[k]]);

  // 12.
  UpFECount(system);
  system->firstCall = 0;
}

}  // namespace qorcircuit
