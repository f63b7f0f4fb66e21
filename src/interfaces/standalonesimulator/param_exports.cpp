// Host exports for the parameter table (by entry number) and for global
// parameters (by name).
#include "finite_argument.h"
#include "instance_check.h"
#include "quentorix_.h"
#include "runtime/circuit_binding.h"
#include "runtime/exit.h"
#include "runtime/settings/file_names.h"
#include "model/parameters.h"
#include "runtime/global_system.h"
#include "expressions/gp/gp_store.h"
#include "model/lifecycle.h"
#include "system_setup.h"

namespace {

// The circuit's table; NULL (with a message naming the export) when no
// circuit is bound.
ModelData *Table(const char *exportName) {
  ModelData *data = QorBoundModelData();
  if (data == nullptr) qorfprintf(stderr, "%s: no parameter table is bound.\n", exportName);
  return data;
}

// Runs body inside qor::GuardValue, which is given 0 as its second argument. When no table is
// bound, body is skipped and the export returns 0 after Table's message.
template <class Body>
int WithTable(const char *exportName, Body &&body) {
  return qor::GuardValue(exportName, 0, [&] {
    ModelData *data = Table(exportName);
    return data != nullptr ? body(data) : 0;
  });
}

// A value the host sets survives every later loading of the parameter file.
int MarkedIfSet(ModelData *data, int i, int code) {
  // Only QOR_PARAM_OK marks the entry. A rejected value leaves the entry's user-defined mark as it
  // was, and the setter's code still reaches the host unchanged.
  if (code == QOR_PARAM_OK) SetParameterAsUserDefined(data, i);
  return code;
}

}  // namespace

// The getters pass GetParameter_* codes straight through and mark nothing, so reading an entry
// never makes it user-defined.
extern "C" int QORGetParam_type(int i, int *type) {
  return WithTable("QORGetParam_type", [&](ModelData *d) { return GetParameter_type(d, i, type); });
}

extern "C" int QORGetParam_int(int i, int *value) {
  return WithTable("QORGetParam_int", [&](ModelData *d) { return GetParameter_int(d, i, value); });
}

extern "C" int QORGetParam_double(int i, double *value) {
  return WithTable("QORGetParam_double",
                   [&](ModelData *d) { return GetParameter_double(d, i, value); });
}

extern "C" int QORGetParam_string(int i, char **value) {
  return WithTable("QORGetParam_string",
                   [&](ModelData *d) { return GetParameter_string(d, i, value); });
}

// Each setter hands its SetParameter_* code to MarkedIfSet, so marking happens after the value is
// stored, and only if it was accepted.
extern "C" int QORSetParam_int(int i, int value) {
  return WithTable("QORSetParam_int",
                   [&](ModelData *d) { return MarkedIfSet(d, i, SetParameter_int(d, i, value)); });
}

extern "C" int QORSetParam_double(int i, double value) {
  return WithTable("QORSetParam_double", [&](ModelData *d) {
    return MarkedIfSet(d, i, SetParameter_double(d, i, value));
  });
}

extern "C" int QORSetParam_string(int i, const char *value) {
  return WithTable("QORSetParam_string", [&](ModelData *d) {
    return MarkedIfSet(d, i, SetParameter_string(d, i, value));
  });
}

extern "C" int QORFindParamFromVariable(int variable, int *entry, int *category) {
  return WithTable("QORFindParamFromVariable", [&](ModelData *d) {
    return FindParamFromVariable(d, variable, entry, category);
  });
}

// Needs neither a bound table nor an instance, so error codes can be turned into text at any time.
extern "C" int QORGetErrorMsg(int code, char *buffer, int size) {
  return qor::GuardValue("QORGetErrorMsg", 0, [&] { return GetParamErrorMsg(code, buffer, size); });
}

extern "C" int QORLoadParameters(void) {
  // An instance is created and registered with SetGlobalSystem when none exists yet. This must
  // happen before the file names are built, because they are stored in system->fileNames.
  return qor::GuardValue("QORLoadParameters", 0, [&] {
    GlobalSystem *system = GetGlobalSystem();
    if (system == nullptr) system = SetGlobalSystem(SASsetupsystem());
    // The table is checked before any file name is derived, so a call with no bound table changes
    // no names.
    ModelData *data = Table("QORLoadParameters");
    if (data == nullptr) return 0;
    // A data file name that is already set is kept. Names come from the bound circuit and
    // GetFileNameExtension only when none exists yet.
    if (system->fileNames->dataFile == nullptr) {
      const char *circuit = QorBoundCircuitName();
      if (circuit == nullptr) {
        qorfprintf(stderr, "QORLoadParameters: no circuit is bound.\n");
        return 0;
      }
      ConstructFileNames(system, circuit, GetFileNameExtension());
    }
    // The result is LoadParameterFromFile's own return value for the current data file name.
    return LoadParameterFromFile(GetDataFileName(), data);
  });
}

extern "C" int QORChangeOrAddRealGlobalParamValue(const char *name, double value) {
  return qor::GuardValue("QORChangeOrAddRealGlobalParamValue", 0, [&] {
    // Unlike the entry-number exports, the global-parameter exports need an existing instance
    // rather than a bound table.
    if (qor::ExistingInstance("QORChangeOrAddRealGlobalParamValue") == nullptr) return 0;
    // Only the real variant checks finiteness. Its message names the parameter, for example "value
    // of 'gain'", and uses an empty name when name is null.
    if (!qor::FiniteArgument("QORChangeOrAddRealGlobalParamValue",
                             std::string("value of '") + (name != nullptr ? name : "") + "'",
                             value))
      return 0;
    return ChangeOrAddRealGlobalParamValue(name, value, 1);
  });
}

extern "C" int QORChangeOrAddIntGlobalParamValue(const char *name, int value) {
  return qor::GuardValue("QORChangeOrAddIntGlobalParamValue", 0, [&] {
    if (qor::ExistingInstance("QORChangeOrAddIntGlobalParamValue") == nullptr) return 0;
    // No range check is made here, so the integer goes to ChangeOrAddIntGlobalParamValue as given.
    return ChangeOrAddIntGlobalParamValue(name, value, 1);
  });
}

extern "C" int QORChangeOrAddTextGlobalParamValue(const char *name, const char *text) {
  return qor::GuardValue("QORChangeOrAddTextGlobalParamValue", 0, [&] {
    if (qor::ExistingInstance("QORChangeOrAddTextGlobalParamValue") == nullptr) return 0;
    return ChangeOrAddTextGlobalParamValue(name, text, 1);
  });
}
