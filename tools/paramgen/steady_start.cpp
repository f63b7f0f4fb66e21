#include "steady_start.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>

namespace qorparam {
namespace {

using qornet::BuiltNetwork;
using qornet::TypeDef;

// ---------------------------------------------------------------- results file

template <class T>
bool ReadValues(std::ifstream &in, T *values, size_t count) {
  return static_cast<bool>(in.read(reinterpret_cast<char *>(values),
                                   static_cast<std::streamsize>(count * sizeof(T))));
}

// ---------------------------------------------------------------- steady values

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", v);
  return text;
}

struct SteadySetting {
  std::string name, value, reason;
};

class SteadyWriter {
 public:
  SteadyWriter(const ParamTable &table, const ResultsRecord &record, std::vector<std::string> *notes)
      : table_(table), net_(*table.net), record_(record), notes_(notes) {}

  std::string Text(const std::string &resultsName) {
    TakeStates();
    TakeVolumeStarts();
    TakeSetpoints();
    char time[32];
    std::snprintf(time, sizeof time, "%.10g", record_.time);
    std::string out =
        "# The steady start: written by paramgen --steady-from " + resultsName +
        " (its record at t = " + time +
        " s).\n# Do not edit; redo the stabilising run and regenerate "
        "(examples/quentorix/README.md).\n";
    for (const auto &[global, settings] : settings_) {
      const qornet::Instance &inst = net_.net->instances[global];
      out += "\nsteady " + inst.type + " " + std::to_string(inst.number) + "\n";
      for (const SteadySetting &s : settings)
        out += "  " + s.name + " = " + s.value + "  # " + s.reason + "\n";
      out += "end\n";
    }
    return out;
  }

 private:
  const TypeDef &Type(int global) const { return net_.typeOf(global); }

  // The record's value of a variable of an instance, by its qualified name.
  double ValueOf(int global, const std::string &var) const {
    const int v = Type(global).findVar(var);
    const int slot = v < 0 ? -1 : net_.slots[global][v];
    const std::string what = net_.instanceName(global) + " " + var;
    if (slot < 0) throw std::runtime_error(what + " is not a variable of the network");
    if (slot >= int(record_.saved.size()) || !record_.saved[slot])
      throw std::runtime_error("the results record lacks " + what);
    const double x = record_.values[slot];
    if (!std::isfinite(x)) throw std::runtime_error(what + " is not a finite number");
    return x;
  }

  void Put(int global, const std::string &name, const std::string &value,
           const std::string &reason) {
    std::vector<SteadySetting> &list = settings_[global];
    for (const SteadySetting &s : list)
      if (s.name == name)
        throw std::runtime_error("two steady values for " + net_.instanceName(global) + " " + name);
    list.push_back({name, value, reason});
  }

  // Every state's initial value: the value it ended with. A controller's
  // integral and derivative filter are set with its setpoint (TakeSetpoints).
  void TakeStates() {
    for (const ResolvedEntry &e : table_.entries) {
      if (e.kind != Kind::State) continue;
      if (net_.net->instances[e.owner].type == "PID001") continue;
      Put(e.owner, e.decl->name, Number(ValueOf(e.owner, e.decl->name)),
          e.decl->unit + ": stabilised");
    }
  }

  // The volumes' initialisations compute pressure and density from start
  // parameters and overwrite the states: those parameters take the
  // stabilised state. A two-phase volume starts from its pressure and vapour
  // fraction, a single-phase one from its pressure and temperature; a level
  // vessel from its pressure and level.
  void TakeVolumeStarts() {
    for (const qornet::Instance &inst : net_.net->instances) {
      const int g = inst.global;
      if (inst.type == "TPFCH000" || inst.type == "TPFPHE0001") {
        Put(g, "p0", Number(ValueOf(g, "p1.P")), "bar: the stabilised pressure");
        const double x = ValueOf(g, "x");
        if (x > 0.0 && x < 1.0) {
          Put(g, "init", "3", "-: two-phase, started from pressure and vapour fraction");
          Put(g, "x0", Number(x), "-: the stabilised vapour fraction");
        } else {
          Put(g, "init", "2", "-: single-phase, started from pressure and temperature");
          Put(g, "T0", Number(ValueOf(g, "T")), "degC: the stabilised temperature");
        }
      } else if (inst.type == "TPFFS00" || inst.type == "TPFSCH00") {
        Put(g, "p0", Number(ValueOf(g, "p1.P")), "bar: the stabilised pressure");
        Put(g, "level", Number(ValueOf(g, "level")), "%: the stabilised level");
      }
    }
  }

  // The instance and port linked to a port, {-1, -1} when it is open.
  std::pair<int, int> Partner(int global, const std::string &port) const {
    const int p = Type(global).findPort(port);
    for (const qornet::Link &l : net_.net->links) {
      if (l.a.instance == global && l.a.portIndex == p) return {l.b.instance, l.b.portIndex};
      if (l.b.instance == global && l.b.portIndex == p) return {l.a.instance, l.a.portIndex};
    }
    return {-1, -1};
  }

  double RealParameter(int global, const std::string &name) const {
    for (const ResolvedEntry &e : table_.entries)
      if (e.owner == global && e.kind == Kind::Real && e.decl->name == name)
        return std::strtod(e.value->text.c_str(), nullptr);
    throw std::runtime_error(net_.instanceName(global) + " has no real \"" + name + "\"");
  }

  // Follows a junction input upstream through gains; the constant at its
  // end (-1 when the input is a measurement) and the gain product.
  int SetpointConstant(int junction, const std::string &input, double *gain) const {
    *gain = 1.0;
    int at = Partner(junction, input).first;
    while (at >= 0 && net_.net->instances[at].type == "GA00") {
      *gain *= RealParameter(at, "gain");
      at = Partner(at, "in").first;
    }
    return at >= 0 && net_.net->instances[at].type == "CONS00" ? at : -1;
  }

  // A controller's error is a junction's setpoint minus measurement (or the
  // reverse); its setpoint constant becomes the measurement it met.
  void TakeSetpoints() {
    for (const qornet::Instance &inst : net_.net->instances) {
      if (inst.type != "PID001") continue;
      const std::string pid = net_.instanceName(inst.global);
      const int junction = Partner(inst.global, "err").first;
      if (junction < 0 || net_.net->instances[junction].type != "JUN3M")
        throw std::runtime_error("the error of " + pid + " does not come from a JUN3M junction");
      double gain1 = 1.0, gain2 = 1.0;
      const int c1 = SetpointConstant(junction, "in1", &gain1);
      const int c2 = SetpointConstant(junction, "in2", &gain2);
      if ((c1 >= 0) == (c2 >= 0))
        throw std::runtime_error("the error junction of " + pid +
                                 " needs one constant setpoint and one measurement");
      const int constant = c1 >= 0 ? c1 : c2;
      const double gain = c1 >= 0 ? gain1 : gain2;
      const double measured = ValueOf(junction, c1 >= 0 ? "in2.x" : "in1.x");
      if (gain == 0.0) throw std::runtime_error("the setpoint gain of " + pid + " is zero");
      if (OnALimit(inst.global, pid)) {
        TakeStatesOf(inst.global);
        continue;
      }
      Put(constant, "value", Number(measured / gain), "the steady value " + pid + " measured");
      TakeController(inst.global);
    }
  }

  // With its setpoint at the measured value the controller's error is zero,
  // so its output is the integral alone: the integral takes the output the
  // controller delivered, and the derivative filter, which follows the
  // error, starts at rest.
  void TakeController(int global) {
    const double out = ValueOf(global, "out.x");
    for (const ResolvedEntry &e : table_.entries) {
      if (e.owner != global || e.kind != Kind::State) continue;
      if (e.decl->name == "integ")
        Put(global, "integ", Number(out), "-: the output it delivered, with no error left");
      else if (e.decl->name == "filter")
        Put(global, "filter", "0", "-: the derivative filter at rest on the zero error");
      else
        Put(global, e.decl->name, Number(ValueOf(global, e.decl->name)), e.decl->unit + ": stabilised");
    }
  }

  void TakeStatesOf(int global) {
    for (const ResolvedEntry &e : table_.entries)
      if (e.owner == global && e.kind == Kind::State)
        Put(global, e.decl->name, Number(ValueOf(global, e.decl->name)), e.decl->unit + ": stabilised");
  }

  // The n-th real parameter of an instance, in the type's declaration order.
  double NthReal(int global, int n) const {
    for (const ResolvedEntry &e : table_.entries)
      if (e.owner == global && e.kind == Kind::Real && n-- == 0)
        return std::strtod(e.value->text.c_str(), nullptr);
    throw std::runtime_error(net_.instanceName(global) + " lacks its output limits");
  }

  // A controller that ended on an output limit keeps its setpoint and its
  // states: its error holds it on the limit. Moved onto the measurement, the
  // setpoint would balance it on the limit's edge, where rounding noise
  // trips the limit switch. It is reported: such a start is steady only if
  // the plant keeps the controller there.
  bool OnALimit(int global, const std::string &pid) {
    const double out = ValueOf(global, "out.x");
    const double lo = NthReal(global, 4), hi = NthReal(global, 5);
    if (out > lo && out < hi) return false;
    if (notes_ != nullptr)
      notes_->push_back(pid + " ended at its " + std::string(out <= lo ? "lower" : "upper") +
                        " limit " + Number(out <= lo ? lo : hi) +
                        ": it keeps its setpoint and starts there; check that the plant holds it there");
    return true;
  }

  const ParamTable &table_;
  const BuiltNetwork &net_;
  const ResultsRecord &record_;
  std::vector<std::string> *notes_;
  std::map<int, std::vector<SteadySetting>> settings_;  // by instance, in network order
};

}  // namespace

ResultsRecord ReadLastRecord(const std::string &path, int numVariables) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  int32_t header[2] = {0, 0};
  if (!ReadValues(in, header, 2)) throw std::runtime_error(path + " has no header");
  const int32_t records = header[0], n = header[1];
  const int64_t count = n < 0 ? -int64_t(n) : n;
  if (records < 1) throw std::runtime_error(path + " holds no record");
  if (count > numVariables)
    throw std::runtime_error(path + " saves more variables than the network has");
  std::vector<int32_t> slots(static_cast<size_t>(count));
  if (n < 0 && !ReadValues(in, slots.data(), slots.size()))
    throw std::runtime_error(path + " is cut short in its list of saved variables");
  if (n >= 0)
    for (int32_t i = 0; i < n; ++i) slots[size_t(i)] = i;

  // A file of a subset ends with one record of every variable: take it.
  const int64_t headerBytes = 8 + (n < 0 ? 4 * count : 0);
  const int64_t recordBytes = 8 * (1 + count);
  std::vector<double> values(static_cast<size_t>(1 + count));
  ResultsRecord r;
  r.values.assign(size_t(numVariables), 0.0);
  r.saved.assign(size_t(numVariables), false);
  in.seekg(headerBytes + int64_t(records) * recordBytes);
  std::vector<double> full(static_cast<size_t>(1 + numVariables));
  if (n < 0 && ReadValues(in, full.data(), full.size())) {
    r.time = full[0];
    for (int i = 0; i < numVariables; ++i) r.values[size_t(i)] = full[size_t(i) + 1];
    r.saved.assign(size_t(numVariables), true);
    return r;
  }
  in.clear();
  in.seekg(headerBytes + int64_t(records - 1) * recordBytes);
  if (!ReadValues(in, values.data(), values.size()))
    throw std::runtime_error(path + " is cut short in its last record");
  r.time = values[0];
  for (size_t k = 0; k < slots.size(); ++k) {
    const int32_t slot = slots[k];
    if (slot < 0 || slot >= numVariables)
      throw std::runtime_error(path + " saves variable " + std::to_string(slot) +
                               ", which the network lacks");
    r.values[size_t(slot)] = values[k + 1];
    r.saved[size_t(slot)] = true;
  }
  return r;
}

std::string SteadyText(const ParamTable &table, const ResultsRecord &record,
                       const std::string &resultsName, std::vector<std::string> *notes) {
  return SteadyWriter(table, record, notes).Text(resultsName);
}

}  // namespace qorparam
