/*
 * Implements the network evaluator's start-up and end-of-run work from its generated tables. The
 * constructor resolves each instance's parameter and store slices, sizes the scratch and
 * derivative buffers and lists each column's rows. Input loads the parameter file and saves the
 * host-set values. Initialize binds every argument of the initialisation calls, run calls and
 * macro pieces to a pointer, checks the tables against the system, lists each column's writes and
 * runs the initialisation calls. ResetStores clears the stores, puts back the saved host values
 * and zeroes the implicit unknowns.
 */
#include "circuit/engine/evaluator.h"

#include <algorithm>
#include <cstring>

#include "circuit/submodels/store_memory.h"
#include "model/parameter_load.h"
#include "runtime/qorutils.h"
#include "solvers/linear_analysis/la_automatic.h"

namespace qorcircuit {
namespace {

// A position is counted once for each call that covers it, just as BindCalls resolves each call's
// whole range.
int CountScratch(const QorNetArg *args, const QorNetCall *calls, int numCalls) {
  int count = 0;
  for (int c = 0; c < numCalls; ++c)
    for (int a = 0; a < calls[c].numArgs; ++a)
      if (args[calls[c].firstArg + a].kind == QOR_NET_ARG_SCRATCH) ++count;
  return count;
}

// The tables are generated, but a slot outside its array would write
// anywhere: one check per argument at start-up costs nothing per evaluation.
[[noreturn]] void BadTable(const char *network, const char *what, int value) {
  qorfprintf(stderr, "\nThe tables of network %s hold an invalid %s (%d).\nTerminating the program.\n",
             network, what, value);
  QorExit(1);
  qor::RaiseExit(1);  // QorExit does not return
}

}  // namespace

Evaluator::Evaluator(const QorNetworkTables *tables, const TypeThunks *thunks)
    : tables_(*tables), thunks_(thunks) {
  ResolveParameterPointers();
  // Initialisation, run and macro arguments are counted in the order BindArguments resolves them,
  // so one full binding uses exactly scratch_.size() slots.
  int scratch = CountScratch(tables_.initArgs, tables_.initCalls, tables_.numInitCalls) +
                CountScratch(tables_.runArgs, tables_.runCalls, tables_.numRunCalls);
  for (int m = 0; m < tables_.numMacros; ++m)
    for (int a = 0; a < tables_.macros[m].numArgs; ++a)
      if (tables_.macroArgs[tables_.macros[m].firstArg + a].kind == QOR_NET_ARG_SCRATCH) ++scratch;
  scratch_.assign(static_cast<size_t>(scratch), 0.0);
  // At least one element, so data() is a valid pointer even when the network has no explicit
  // states; derivative arguments are still checked against numExplicit.
  derivatives_.assign(static_cast<size_t>(tables_.numExplicit > 0 ? tables_.numExplicit : 1), 0.0);
  ListColumnRows();
}

void Evaluator::ListColumnRows() {
  const QorNetworkTables &net = tables_;
  // A compressed layout: columnRowStart_ starts with 0 and gains one end offset per unknown.
  // Without column step tables it keeps the single 0, which ColumnRows reads as no lists.
  columnRowStart_.assign(1, 0);
  columnRows_.clear();
  if (net.columnStart == nullptr || net.columnSteps == nullptr) return;
  std::vector<int> rows;
  for (int c = 0; c < net.numUnknowns; ++c) {
    rows.clear();
    for (int s = net.columnStart[c]; s < net.columnStart[c + 1]; ++s) {
      const QorNetStep &step = net.columnSteps[s];
      if (step.kind == QOR_NET_STEP_ROW || step.kind == QOR_NET_STEP_IMPLICIT_ROW)
        rows.push_back(step.index);
    }
    // Sorted and deduplicated per column: steps ROW 4, IMPLICIT_ROW 2, ROW 4 give rows 2 and 4,
    // and the column's end offset is its start plus 2.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    columnRows_.insert(columnRows_.end(), rows.begin(), rows.end());
    columnRowStart_.push_back(static_cast<int>(columnRows_.size()));
  }
}

QorColumnRows Evaluator::ColumnRows(QorJacColumnFn column) const {
  // Any size other than numUnknowns + 1 means no lists were built; the empty result has a null
  // routine, so NetworkDescriptor publishes no row lists.
  if (columnRowStart_.size() != static_cast<size_t>(tables_.numUnknowns) + 1) return {};
  return {column, tables_.numUnknowns, columnRowStart_.data(), columnRows_.data()};
}

// The slices are fixed when the network is built: each pointer is an offset
// into the parameter arrays and store arrays, resolved once at load time.
void Evaluator::ResolveParameterPointers() {
  const ModelData &data = *tables_.modelData;
  const size_t n = static_cast<size_t>(tables_.numInstances);
  rp_.assign(n, nullptr);
  ip_.assign(n, nullptr);
  tp_.assign(n, nullptr);
  rs_.assign(n, nullptr);
  is_.assign(n, nullptr);
  // A negative parameter offset or store size leaves the pointer null; a store of size 0 still
  // gets a pointer, which ResetStores skips because it clears only positive sizes.
  for (size_t g = 0; g < n; ++g) {
    const QorNetInstance &inst = tables_.instances[g];
    if (inst.realOffset >= 0) rp_[g] = data.reals + inst.realOffset;
    if (inst.intOffset >= 0) ip_[g] = data.integers + inst.intOffset;
    if (inst.textOffset >= 0) tp_[g] = data.texts + inst.textOffset;
    if (inst.realStoreSize >= 0) rs_[g] = tables_.realStores + inst.realStoreOffset;
    if (inst.intStoreSize >= 0) is_[g] = tables_.intStores + inst.intStoreOffset;
  }
}

void *Evaluator::Resolve(const QorNetArg &arg, int instance, GlobalSystem *system, double *y,
                         size_t position, std::vector<int> &flagPositions) {
  const char *name = tables_.name;
  switch (arg.kind) {
    // Variable, derivative and state slots are range-checked here, once per binding, so
    // evaluations can index them without checks.
    case QOR_NET_ARG_VARIABLE:
      if (arg.value < 0 || arg.value >= system->numVariables) BadTable(name, "variable slot", arg.value);
      return system->variables + arg.value;
    case QOR_NET_ARG_DERIVATIVE:
      if (arg.value < 0 || arg.value >= tables_.numExplicit) BadTable(name, "derivative", arg.value);
      return derivatives_.data() + arg.value;
    case QOR_NET_ARG_STATE:
      if (arg.value < 0 || arg.value >= tables_.numUnknowns) BadTable(name, "state", arg.value);
      return y + arg.value;
    case QOR_NET_ARG_NULL:
      return nullptr;
    case QOR_NET_ARG_SCRATCH:
      // Slots are handed out in binding order; BindArguments resets scratchUsed_ first, so each
      // start-up reuses the same slots.
      return scratch_.data() + scratchUsed_++;
    case QOR_NET_ARG_REAL_PARAMS:
      // The slices may be null when the type has none; the instance was range-checked by BindCalls
      // or BindMacros before any argument is resolved.
      return rp_[instance];
    case QOR_NET_ARG_INT_PARAMS:
      return ip_[instance];
    case QOR_NET_ARG_TEXT_PARAMS:
      return tp_[instance];
    case QOR_NET_ARG_REAL_STORE:
      return rs_[instance];
    case QOR_NET_ARG_INT_STORE:
      return is_[instance];
    case QOR_NET_ARG_FLAG:
      // Only the position is kept here; the evaluation points the argument at its own flag word
      // later.
      flagPositions.push_back(static_cast<int>(position));
      return nullptr;  // the evaluation's own flag, set on entry
    default:
      BadTable(name, "argument kind", arg.kind);
  }
}

void Evaluator::BindCalls(const QorNetCall *calls, int numCalls, const QorNetArg *args,
                          std::vector<void *> &bound, std::vector<int> &flagPositions,
                          GlobalSystem *system, double *y) {
  size_t total = 0;
  for (int c = 0; c < numCalls; ++c) {
    // All instances are checked before any argument is resolved, because Resolve indexes the
    // per-instance vectors with them.
    if (calls[c].instance < 0 || calls[c].instance >= tables_.numInstances)
      BadTable(tables_.name, "instance", calls[c].instance);
    // bound mirrors the tables' argument array, args[i] resolving into bound[i], so a thunk is
    // given bound.data() + firstArg. Calls covering 0..3 and 4..8 give nine entries; at least one
    // is kept so data() is never null.
    total = std::max(total, static_cast<size_t>(calls[c].firstArg + calls[c].numArgs));
  }
  bound.assign(total > 0 ? total : 1, nullptr);
  flagPositions.clear();
  for (int c = 0; c < numCalls; ++c)
    for (int a = 0; a < calls[c].numArgs; ++a) {
      const size_t at = static_cast<size_t>(calls[c].firstArg + a);
      bound[at] = Resolve(args[at], calls[c].instance, system, y, at, flagPositions);
    }
}

void Evaluator::BindMacros(GlobalSystem *system, double *y) {
  size_t total = 0;
  for (int m = 0; m < tables_.numMacros; ++m) {
    const QorNetMacro &macro = tables_.macros[m];
    if (macro.instance < 0 || macro.instance >= tables_.numInstances)
      BadTable(tables_.name, "instance", macro.instance);
    if (macro.result < 0 || macro.result >= system->numVariables)
      BadTable(tables_.name, "macro result slot", macro.result);
    total = std::max(total, static_cast<size_t>(macro.firstArg + macro.numArgs));
  }
  macroArgs_.assign(total > 0 ? total : 1, nullptr);
  // Flag positions found in macro arguments go into this list, which is dropped, so such an
  // argument stays null.
  std::vector<int> noFlags;
  for (int m = 0; m < tables_.numMacros; ++m)
    for (int a = 0; a < tables_.macros[m].numArgs; ++a) {
      const size_t at = static_cast<size_t>(tables_.macros[m].firstArg + a);
      macroArgs_[at] = Resolve(tables_.macroArgs[at], tables_.macros[m].instance, system, y, at, noFlags);
    }
}

// Once per start-up: the state vector and the variables belong to the model
// instance, which exists from here until it is unloaded.
void Evaluator::BindArguments(GlobalSystem *system, double *y) {
  // The slot checks below use the system's counts, so a system whose sizes differ from the tables
  // is rejected first.
  if (system->numVariables != tables_.numVariables || system->numUnknowns != tables_.numUnknowns)
    BadTable(tables_.name, "size for this model instance", system->numVariables);
  scratchUsed_ = 0;
  std::vector<int> initFlags;
  BindCalls(tables_.initCalls, tables_.numInitCalls, tables_.initArgs, initArgs_, initFlags, system, y);
  BindCalls(tables_.runCalls, tables_.numRunCalls, tables_.runArgs, runArgs_, runFlagPositions_,
            system, y);
  BindMacros(system, y);
  flagsOnColumn_ = false;  // the flag arguments are unset again
  // Run after binding and before any evaluation; it needs rp_, which the constructor resolved.
  CheckEquations(system);
  ListColumnWrites();
  // Every run call needs a run thunk and every macro piece a non-null piece within its type's
  // count, so a missing function is reported at start-up, not during a run.
  for (int c = 0; c < tables_.numRunCalls; ++c)
    if (thunks_[tables_.instances[tables_.runCalls[c].instance].type].run == nullptr)
      BadTable(tables_.name, "run call", tables_.runCalls[c].instance);
  for (int m = 0; m < tables_.numMacros; ++m) {
    const QorNetMacro &macro = tables_.macros[m];
    const TypeThunks &type = thunks_[tables_.instances[macro.instance].type];
    if (macro.macro < 0 || macro.macro >= type.numMacros || type.macros[macro.macro] == nullptr)
      BadTable(tables_.name, "macro piece", macro.instance);
  }
  boundSystem_ = system;
}

// What a column's steps write: a run call or a macro piece may write through
// any variable it is handed, except those the tables mark as only read (the
// roles of the network data; tables without roles keep every variable); the
// other steps write one slot. The rows go to the column's own delta. Slots
// were checked when bound.
void Evaluator::ListColumnWrites() {
  const QorNetworkTables &net = tables_;
  columnWriteStart_.assign(1, 0);
  columnWrites_.clear();
  columnDerivativeStart_.assign(1, 0);
  columnDerivatives_.clear();
  // Without column tables each column gets an empty write and derivative range: numUnknowns + 1
  // zero offsets.
  if (net.columnStart == nullptr || net.columnSteps == nullptr) {
    columnWriteStart_.assign(static_cast<size_t>(net.numUnknowns) + 1, 0);
    columnDerivativeStart_.assign(static_cast<size_t>(net.numUnknowns) + 1, 0);
    return;
  }
  std::vector<int> slots, entries;
  size_t longest = 0;
  const auto addArgs = [&slots, &entries](const QorNetArg *args, int first, int count) {
    for (int a = first; a < first + count; ++a) {
      // A variable argument counts as written unless the tables mark it only read; derivative
      // arguments are recorded whether they are read or written.
      if (args[a].kind == QOR_NET_ARG_VARIABLE && args[a].onlyRead == 0) slots.push_back(args[a].value);
      if (args[a].kind == QOR_NET_ARG_DERIVATIVE) entries.push_back(args[a].value);
    }
  };
  const auto append = [](std::vector<int> &list, std::vector<int> &all, std::vector<int> &starts) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    all.insert(all.end(), list.begin(), list.end());
    starts.push_back(static_cast<int>(all.size()));
  };
  for (int c = 0; c < net.numUnknowns; ++c) {
    slots.clear();
    entries.clear();
    for (int s = net.columnStart[c]; s < net.columnStart[c + 1]; ++s) {
      const QorNetStep &step = net.columnSteps[s];
      switch (step.kind) {
        case QOR_NET_STEP_RUN: {
          const QorNetCall &call = net.runCalls[step.index];
          addArgs(net.runArgs, call.firstArg, call.numArgs);
          break;
        }
        case QOR_NET_STEP_MACRO: {
          const QorNetMacro &macro = net.macros[step.index];
          addArgs(net.macroArgs, macro.firstArg, macro.numArgs);
          // The macro's result slot is written by the step itself, apart from anything its
          // arguments reach.
          slots.push_back(macro.result);
          break;
        }
        case QOR_NET_STEP_EQUATION:
          slots.push_back(net.equations[step.index].target);
          break;
        case QOR_NET_STEP_STATE_STORE:
        case QOR_NET_STEP_IMPLICIT_RESET:
          // Both step kinds write the variable that StateMap gives for their state index.
          slots.push_back(net.StateMap[step.index]);
          break;
        case QOR_NET_STEP_ROW:
          // A derivative row's index is the derivative entry it reads.
          entries.push_back(step.index);
          break;
        default:  // implicit rows: the column's delta
          break;
      }
    }
    append(slots, columnWrites_, columnWriteStart_);
    append(entries, columnDerivatives_, columnDerivativeStart_);
    // A run call writing slots 7 and 3 plus an equation targeting 3 give the list 3, 7; the
    // longest list sizes savedWrites_, with at least one entry.
    longest = std::max(longest, slots.size());
  }
  savedWrites_.assign(longest > 0 ? longest : 1, 0.0);
}

// Every operand of an inline equation inside its array, and as many
// operands as its form takes.
void Evaluator::CheckEquations(GlobalSystem *system) const {
  const ModelData &data = *tables_.modelData;
  for (int e = 0; e < tables_.numEquations; ++e) {
    const QorNetEquation &q = tables_.equations[e];
    // The defaults fit the one-operand copy and negation forms; params is how many 1-based real
    // parameter indices the form reads.
    int minSources = 1, maxSources = 1, params = 0;
    switch (q.form) {
      case QOR_NET_EQ_COPY:
      case QOR_NET_EQ_NEG:
        break;
      case QOR_NET_EQ_SUM:
      case QOR_NET_EQ_VOLUME_SUM:
      case QOR_NET_EQ_RATE_SUM:
        minSources = 2;
        maxSources = 3;
        break;
      case QOR_NET_EQ_DIFF:
        minSources = maxSources = 2;
        break;
      case QOR_NET_EQ_CONST:
        minSources = maxSources = 0;
        params = 1;
        break;
      case QOR_NET_EQ_GAIN:
        params = 1;
        break;
      case QOR_NET_EQ_OFFSET_GAIN:
        params = 2;
        break;
      default:
        BadTable(tables_.name, "equation form", q.form);
    }
    if (q.numSources < minSources || q.numSources > maxSources)
      BadTable(tables_.name, "equation operand count", e);
    if (q.target < 0 || q.target >= system->numVariables) BadTable(tables_.name, "equation target", e);
    for (int i = 0; i < q.numSources; ++i)
      if (q.sources[i] < 0 || q.sources[i] >= system->numVariables)
        BadTable(tables_.name, "equation operand", e);
    // Only the constant, gain and offset-and-gain forms read parameters, so only they need an
    // owner with a real parameter slice.
    if (params == 0) continue;
    if (q.instance < 0 || q.instance >= tables_.numInstances || rp_[q.instance] == nullptr)
      BadTable(tables_.name, "equation parameter owner", e);
    const int offset = tables_.instances[q.instance].realOffset;
    // The indices are 1-based into the owner's slice: with realOffset 10 and index 3 the form
    // reads reals[12], so numReals must be at least 13.
    for (int i = 0; i < params; ++i)
      if (q.params[i] < 1 || offset + q.params[i] > data.numReals)
        BadTable(tables_.name, "equation parameter", e);
  }
}

void Evaluator::Input(GlobalSystem *system) {
  const qor::ParameterLoad load = qor::LoadParameterFile(GetDataFileName(), tables_.modelData);
  if (load.code != QOR_PARAM_OK) {
    DisplayMessage(qor::ParameterLoadMessage(load).c_str());
    // A display function that returns must not start a run on a partly
    // filled parameter table.
    QorExit(1);
  }
  SaveHostValues();

  SimOptions settings{};
  char message[QOR_SIM_MESSAGE_SIZE];
  // When readsimfile returns 0 the print bits and the linear-analysis settings are left as they
  // were.
  if (readsimfile(&settings, GetSimFileName(), message) == 0) return;
  system->options->printBits = settings.printBits;
  ALA_Setparam(settings.laMode, 0, settings.laPeriod);
}

void Evaluator::Initialize(GlobalSystem *system, double *y) {
  // Binding comes first: the initialisation thunks read initArgs_, and BindArguments checks every
  // table entry the calls index.
  BindArguments(system, y);
  // The warm-start blocks kept are this run's instances' alone.
  ForgetStoreMemories();
  for (int c = 0; c < tables_.numInitCalls; ++c) {
    const QorNetCall &call = tables_.initCalls[c];
    const QorNetInstance &inst = tables_.instances[call.instance];
    CallThunk init = thunks_[inst.type].init;
    if (init == nullptr) BadTable(tables_.name, "initialisation call", call.instance);
    // Copied because the thunk takes a writable pointer while the instance table is constant.
    int number = inst.number;
    init(&number, initArgs_.data() + call.firstArg);
  }
}

void Evaluator::SetInitValues(GlobalSystem *system) {
  // Nothing is copied unless one of the two run-mode queries is nonzero; otherwise the states are
  // left as they are.
  if (isconrun_() == 0 && isusefinval_() == 0) return;
  // Each explicit state k takes the value of its variable StateMap[k]; the implicit unknowns are
  // not touched.
  for (int k = 0; k < tables_.numExplicit; ++k)
    ChangeState(&system->y[k], system->variables[tables_.StateMap[k]]);
}

// The host's values, taken right after the file has filled everything else:
// initialisation converts parameters in place and the run moves the states,
// so these are put back at the end of the run (ResetStores).
void Evaluator::SaveHostValues() {
  ModelData *data = tables_.modelData;
  hostValues_.clear();
  for (int i = 0; i < data->numEntries; ++i) {
    const ModelParamInfo &entry = data->entries[i];
    if (entry.source != QOR_PARAM_FROM_HOST) continue;
    HostValue value{i, entry.kind, 0, 0.0, std::nullopt};
    // A kind not listed keeps QOR_PARAM_BAD_TYPE, and any failed fetch drops the entry, so only
    // values read back successfully are restored later.
    int code = QOR_PARAM_BAD_TYPE;
    switch (entry.kind) {
      case QOR_PARAM_INTEGER:
        code = GetParameter_int(data, i, &value.integer);
        break;
      case QOR_PARAM_REAL:
      case QOR_PARAM_FIXED_VARIABLE:
      case QOR_PARAM_STATE:
        code = GetParameter_double(data, i, &value.real);
        break;
      case QOR_PARAM_TEXT: {
        char *text = nullptr;
        code = GetParameter_string(data, i, &text);
        // The text is copied into the std::string, so the saved value does not depend on the
        // table's buffer afterwards.
        if (text != nullptr) value.text = text;
        break;
      }
      default:
        break;
    }
    if (code == QOR_PARAM_OK) hostValues_.push_back(std::move(value));
  }
  hostValuesSaved_ = true;
}

void Evaluator::RestoreHostValues() {
  // Nothing is restored without a save, and the save is cleared after use, so a second ResetStores
  // without a new Input sets nothing.
  if (!hostValuesSaved_) return;
  ModelData *data = tables_.modelData;
  for (const HostValue &value : hostValues_) {
    switch (value.kind) {
      case QOR_PARAM_INTEGER:
        SetParameter_int(data, value.entry, value.integer);
        break;
      case QOR_PARAM_TEXT:
        if (value.text) SetParameter_string(data, value.entry, value.text->c_str());
        break;
      default:
        // Real, fixed-variable and state entries, the kinds SaveHostValues read as doubles.
        SetParameter_double(data, value.entry, value.real);
        break;
    }
  }
  hostValues_.clear();
  hostValuesSaved_ = false;
}

void Evaluator::ResetStores() {
  for (int g = 0; g < tables_.numInstances; ++g) {
    const QorNetInstance &inst = tables_.instances[g];
    if (rs_[g] != nullptr && inst.realStoreSize > 0)
      std::memset(rs_[g], 0, static_cast<size_t>(inst.realStoreSize) * sizeof(double));
    if (is_[g] != nullptr && inst.intStoreSize > 0)
      std::memset(is_[g], 0, static_cast<size_t>(inst.intStoreSize) * sizeof(int));
  }
  // The host values go back after the stores are cleared, leaving the parameter table as the host
  // set it for the next start-up.
  RestoreHostValues();
  // Nothing sets the implicit unknowns at a start-up: they begin every run
  // from their load-time value, as the first run did.
  if (GlobalSystem *system = GetGlobalSystem())
    if (system->y != nullptr && system->numUnknowns == tables_.numUnknowns)
      for (int k = tables_.numExplicit; k < tables_.numUnknowns; ++k) system->y[k] = 0.0;
}

}  // namespace qorcircuit
