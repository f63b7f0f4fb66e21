/*
 * Starts the steam example on a scratch copy of its inputs, integrates it in one host step to the
 * end time and keeps the time, unknowns and derivatives reached as the base point. The destructor
 * undoes the start in reverse order: it ends the model, gives host-set parameter entries back
 * their example values, unregisters the circuit and deletes the scratch folder. BaseRun keeps one
 * run per process in a static holder and replaces it when another base is asked for. The lookup
 * helpers go from an instance's type and number to its parameter-table entries and integer store
 * through the generated tables.
 */
#include "steam_run.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "../../support/capture.h"
#include "quentorix_.h"
#include "quentorix_circuit.h"
#include "quentorix_tables.h"
#include "model/parameters.h"
#include "runtime/qorutils.h"
#include "runtime/settings/registered_run_params.h"
#include "steam_network.h"

namespace qortest {

struct SteamRun::Scratch {
  CaptureMessages capture;
  std::filesystem::path dir;
  bool registered = false;
};

// Each failing export returns at once and leaves started_ false; registered and dir record how far
// the start got, so the destructor unwinds only that much.
SteamRun::SteamRun(const SteamSettings &settings, double tEnd) : scratch_(std::make_unique<Scratch>()) {
  UseSteamInstallation();
  scratch_->dir = CopyInputsToScratch(kSteamInputs, "quentorix_");
  if (scratch_->dir.empty()) return;
  QorRegisterCircuit(quentorix_circuit());
  scratch_->registered = true;
  setfinaltime_(tEnd);
  if (_constructFileNames((scratch_->dir / "quentorix_").c_str(), nullptr) != 0) return;
  // The settings run after the file names exist and before the model is initialised, so the
  // start-up already sees the values they set.
  if (settings && !settings(host_)) return;
  if (STDSIMInitModel(0.0, tEnd, tEnd, 1e-6, 0, 0, 0, 0, 8, 0, 0, 0, nullptr, nullptr) != 0) return;
  if (STDSIMdoAStep2(tEnd, 0, 0, nullptr, nullptr) != 0) return;
  const GlobalSystem *s = GetGlobalSystem();
  t_ = s->time;
  y_.assign(s->y, s->y + s->numUnknowns);
  yp_.assign(s->yp, s->yp + s->numUnknowns);
  started_ = true;
}

// The model must end while the circuit is still registered, and parameters are restored before
// QorRegisterCircuit(nullptr) unbinds the table.
SteamRun::~SteamRun() {
  if (GetGlobalSystem() != nullptr) {
    STDSIMTerminate();
    QORSignalModelUnload();
  }
  // The example's values back into the entries the host set (line e of the
  // parameter file is entry e), while the table is still bound.
  if (!host_.entries().empty()) {
    std::ifstream in(scratch_->dir / "quentorix_.data");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    for (int e : host_.entries()) {
      int type = -1;
      QORGetParam_type(e, &type);
      const double value = std::stod(lines.at(size_t(e)));
      // An integer entry gets back the file's value converted to int, for example 3.0 becomes 3.
      if (type == QOR_PARAM_INTEGER)
        QORSetParam_int(e, int(value));
      else
        QORSetParam_double(e, value);
    }
  }
  if (scratch_->registered) QorRegisterCircuit(nullptr);
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  if (!scratch_->dir.empty()) std::filesystem::remove_all(scratch_->dir, ignored);
}

// The entry is recorded before the call, so it is restored at the end even when the export refuses
// the value.
bool SteamHost::Real(int entry, double value) {
  entries_.push_back(entry);
  return entry >= 0 && QORSetParam_double(entry, value) == 1;
}

bool SteamHost::Integer(int entry, int value) {
  entries_.push_back(entry);
  return entry >= 0 && QORSetParam_int(entry, value) == 1;
}

bool SteamHost::MinimumDiscontinuityHandling() { return QORSetMinDisHanOption(1) == 1; }

std::string SteamRun::errors() const { return scratch_->capture.err(); }
GlobalSystem *SteamRun::system() const { return GetGlobalSystem(); }
double SteamRun::Var(int slot) const { return GetGlobalSystem()->variables[slot]; }

// The residual callback writes one value per unknown into delta and takes the flag by address.
std::vector<double> SteamRun::Residual(std::vector<double> y, std::vector<double> yp, int flag) const {
  std::vector<double> delta(y.size(), 0.0);
  GlobalSystem *s = GetGlobalSystem();
  s->slots.residual(s, t_, y.data(), yp.data(), delta.data(), &flag);
  return delta;
}

const char *BaseName(SteamBase base) { return base == SteamBase::OneSecond ? "OneSecond" : "SetpointStep"; }

namespace {

struct Held {
  std::unique_ptr<SteamRun> run;
  SteamBase base = SteamBase::OneSecond;
};
Held &HeldRun() {
  static Held held;
  return held;
}

}  // namespace

bool SetpointStep(SteamHost &host) {
  // CONS00 10 is the reference that GA00 1 (gain 1) turns into PID001 7's
  // setpoint: the bank's flow from 0.5 to 0.6 kg/s, a step the controller
  // follows inside its limits.
  return host.Real(RealEntry("CONS00", 10, 0), 0.6);
}

// The held run is reset before a new one is built, because only one model may live in the process
// at a time. For example, asking for SetpointStep while OneSecond is held ends the OneSecond run
// first.
const SteamRun &BaseRun(SteamBase base) {
  Held &held = HeldRun();
  if (held.run == nullptr || held.base != base) {
    held.run.reset();
    held.base = base;
    held.run = base == SteamBase::OneSecond ? std::make_unique<SteamRun>(nullptr, 1.0)
                                            : std::make_unique<SteamRun>(&SetpointStep, 0.1);
  }
  return *held.run;
}

void EndBaseRun() { HeldRun().run.reset(); }

const QorNetworkTables &SteamTables() { return *qor_network_quentorix_(); }

int StateEntry(int slot) {
  int entry = -1, category = -1;
  QORFindParamFromVariable(slot, &entry, &category);
  return entry;
}

namespace {
// This is a linear scan over the tables for the instance whose per-type number and type name both
// match; it returns -1 when none does.
int InstanceOf(const char *type, int number) {
  const QorNetworkTables &t = SteamTables();
  for (int i = 0; i < t.numInstances; ++i)
    if (t.instances[i].number == number && std::strcmp(t.types[t.instances[i].type].name, type) == 0)
      return i;
  return -1;
}
}  // namespace

// The real parameter's index is the instance's realOffset plus position. For example, realOffset
// 40 and position 2 give index 42, and the entry returned is the first real entry with index 42,
// or -1 if there is none.
int RealEntry(const char *type, int number, int position) {
  const int instance = InstanceOf(type, number);
  if (instance < 0) return -1;
  const ModelData *data = SteamTables().modelData;
  const int index = SteamTables().instances[instance].realOffset + position;
  for (int e = 0; e < data->numEntries; ++e)
    if (data->entries[e].kind == QOR_PARAM_REAL && data->entries[e].index == index) return e;
  return -1;
}

// Returns nullptr for an unknown instance, otherwise a pointer into the tables' shared intStores
// array.
int *IntStore(const char *type, int number) {
  const int instance = InstanceOf(type, number);
  if (instance < 0) return nullptr;
  const QorNetworkTables &t = SteamTables();
  return t.intStores + t.instances[instance].intStoreOffset;
}

}  // namespace qortest
