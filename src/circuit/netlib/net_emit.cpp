#include "circuit/netlib/net_emit.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace qornet {
namespace {

const char *kArgKind[] = {"QOR_NET_ARG_VARIABLE",   "QOR_NET_ARG_DERIVATIVE", "QOR_NET_ARG_STATE",
                          "QOR_NET_ARG_NULL",       "QOR_NET_ARG_SCRATCH",    "QOR_NET_ARG_REAL_PARAMS",
                          "QOR_NET_ARG_INT_PARAMS", "QOR_NET_ARG_TEXT_PARAMS", "QOR_NET_ARG_REAL_STORE",
                          "QOR_NET_ARG_INT_STORE",  "QOR_NET_ARG_FLAG"};

const char *kEntryKind[] = {"QOR_PARAM_INTEGER", "QOR_PARAM_REAL", "QOR_PARAM_TEXT",
                            "QOR_PARAM_FIXED_VARIABLE", "QOR_PARAM_STATE"};

// C++ forbids arrays of length 0: every array has at least one element and
// the tables carry the true counts.
size_t Len(size_t n) { return n == 0 ? 1 : n; }

template <class T, class F>
void Array(std::ostream &out, const char *decl, const std::vector<T> &items, F item) {
  out << decl << "[" << Len(items.size()) << "] = {";
  for (size_t i = 0; i < items.size(); ++i) out << (i % 8 ? " " : "\n    ") << item(items[i]) << ",";
  out << "\n};\n";
}

std::string Symbol(const BuiltNetwork &b) { return "qor_network_" + b.net->name; }

// A variable argument whose role says the call only reads it: a Jacobian
// column need not save and restore it. An argument converted in place and
// back is written twice (and the round trip need not give back the same
// bits), and one without a role (w: pairs) is written.
bool OnlyRead(const Arg &a) {
  return a.kind == Arg::Variable &&
         (a.role == Role::In || a.role == Role::InFirst || a.role == Role::InUnread);
}

// The calls of one kind over one argument array; a macro piece also carries
// its number and result slot.
void EmitCalls(std::ostream &out, const char *prefix, const char *record, const std::vector<Call> &calls) {
  std::vector<Arg> args;
  std::vector<std::string> rows;
  for (const Call &c : calls) {
    std::string row = "{" + std::to_string(c.instance) + ", ";
    if (c.macro >= 0) row += std::to_string(c.macro) + ", ";
    row += std::to_string(args.size()) + ", " + std::to_string(c.args.size());
    if (c.macro >= 0) row += ", " + std::to_string(c.result);
    rows.push_back(row + "}");
    args.insert(args.end(), c.args.begin(), c.args.end());
  }
  Array(out, (std::string("const QorNetArg ") + prefix + "Args").c_str(), args, [](const Arg &a) {
    return "{" + std::string(kArgKind[a.kind]) + ", " + std::to_string(a.value) + ", " +
           (OnlyRead(a) ? "1" : "0") + "}";
  });
  Array(out, (std::string("const ") + record + " " + prefix + "Calls").c_str(), rows,
        [](const std::string &r) { return r; });
}

const char *EquationForm(const std::string &form) {
  static const std::pair<const char *, const char *> forms[] = {
      {"copy", "QOR_NET_EQ_COPY"}, {"neg", "QOR_NET_EQ_NEG"}, {"sum", "QOR_NET_EQ_SUM"},
      {"diff", "QOR_NET_EQ_DIFF"}, {"const", "QOR_NET_EQ_CONST"}, {"gain", "QOR_NET_EQ_GAIN"},
      {"offsetgain", "QOR_NET_EQ_OFFSET_GAIN"}, {"vsum", "QOR_NET_EQ_VOLUME_SUM"},
      {"rsum", "QOR_NET_EQ_RATE_SUM"}};
  for (const auto &[name, symbol] : forms)
    if (form == name) return symbol;
  return "QOR_NET_EQ_COPY";
}

const char *kStepKind[] = {"QOR_NET_STEP_RUN",          "QOR_NET_STEP_MACRO",
                           "QOR_NET_STEP_EQUATION",     "QOR_NET_STEP_IMPLICIT_ROW",
                           "QOR_NET_STEP_IMPLICIT_RESET", "QOR_NET_STEP_STATE_STORE",
                           "QOR_NET_STEP_ROW"};

std::string StepRow(const Step &s) {
  return "{" + std::string(kStepKind[s.kind]) + ", " + std::to_string(s.index) + "}";
}

void EmitEvaluation(std::ostream &out, const EvalList &e) {
  Array(out, "const QorNetEquation Equations", e.equations, [](const Equation &q) {
    std::string row = "{" + std::string(EquationForm(q.form)) + ", " + std::to_string(q.target) + ", " +
                      std::to_string(q.sources.size()) + ", {";
    for (size_t i = 0; i < 3; ++i) row += (i ? ", " : "") + std::to_string(i < q.sources.size() ? q.sources[i] : -1);
    row += "}, " + std::to_string(q.instance) + ", {";
    for (size_t i = 0; i < 2; ++i) row += (i ? ", " : "") + std::to_string(i < q.params.size() ? q.params[i] : 0);
    return row + "}}";
  });
  Array(out, "const QorNetStep EvalSteps", e.steps, StepRow);
  std::vector<Step> columnSteps;
  std::vector<int> start;
  for (const std::vector<Step> &column : e.columns) {
    start.push_back(int(columnSteps.size()));
    columnSteps.insert(columnSteps.end(), column.begin(), column.end());
  }
  start.push_back(int(columnSteps.size()));
  Array(out, "const QorNetStep ColumnSteps", columnSteps, StepRow);
  Array(out, "const int ColumnStart", start, [](int i) { return std::to_string(i); });
}

void WriteIfChanged(const std::filesystem::path &path, const std::string &text) {
  std::ifstream old(path, std::ios::binary);
  if (old) {
    std::stringstream current;
    current << old.rdbuf();
    if (current.str() == text) return;
  }
  std::filesystem::path tmp = path;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary);
    out << text;
    if (!out.flush()) throw std::runtime_error("cannot write " + tmp.string());
  }
  std::filesystem::rename(tmp, path);
}

}  // namespace

std::string TablesHeader(const BuiltNetwork &b) {
  std::ostringstream out;
  out << "/* Generated by netgen from the network data of " << b.net->name << ". */\n"
      << "#pragma once\n#include \"circuit/engine/network_tables.h\"\n"
      << "#ifdef __cplusplus\nextern \"C\" {\n#endif\n"
      << "const QorNetworkTables *" << Symbol(b) << "(void);\n"
      << "#ifdef __cplusplus\n}\n#endif\n";
  return out.str();
}

std::string TablesSource(const BuiltNetwork &b, const EvalList &e) {
  const Network &net = *b.net;
  std::ostringstream out;
  out << "// Generated by netgen from the network data of " << net.name << "; do not edit.\n"
      << "#include \"" << net.name << "tables.h\"\n\nnamespace {\n\n";
  out << "int IntegerParamArray[" << Len(b.integers) << "];\n"
      << "double RealParamArray[" << Len(b.reals) << "];\n"
      << "char *TextParamArray[" << Len(b.texts) << "];\n"
      << "double RealStores[" << Len(b.realStores) << "];\n"
      << "int IntegerStores[" << Len(b.intStores) << "];\n\n";
  Array(out, "ModelParamInfo ParamInfo", b.entries, [](const ParamEntry &e) {
    return "{" + std::string(kEntryKind[e.kind]) + ", QOR_PARAM_FROM_FILE, " + std::to_string(e.index) +
           ", " + std::to_string(e.variableIndex) + ", " + std::to_string(e.category) + "}";
  });
  Array(out, "const int StateMap", b.stateMap, [](int s) { return std::to_string(s); });
  std::vector<int> constraint(b.numUnknowns, 0);
  for (int k = b.numExplicit; k < b.numUnknowns; ++k) constraint[k] = 1;
  Array(out, "const int is_constraint", constraint, [](int c) { return std::to_string(c); });
  Array(out, "const int FIXED", b.fixed, [](int s) { return std::to_string(s); });
  Array(out, "const QorNetType Types", net.types, [](const TypeDef &t) {
    return "{\"" + t.name + "\", \"" + t.initFunction() + "\", " +
           (t.run ? "\"" + t.runFunction() + "\"" : std::string("nullptr")) + ", " +
           (t.takesFlag() ? "1" : "0") + "}";
  });
  std::vector<int> globals;
  for (const Instance &inst : net.instances) globals.push_back(inst.global);
  Array(out, "const QorNetInstance Instances", globals, [&](int g) {
    const Slices &s = b.slices[g];
    std::ostringstream row;
    row << "{" << net.instances[g].typeIndex << ", " << net.instances[g].number << ", " << s.real
        << ", " << s.integer << ", " << s.text << ", " << s.realStore << ", " << s.intStore << ", "
        << s.realStoreOffset << ", " << s.intStoreOffset << "}";
    return row.str();
  });
  EmitCalls(out, "Init", "QorNetCall", b.initCalls);
  EmitCalls(out, "Run", "QorNetCall", b.runCalls);
  EmitCalls(out, "Macro", "QorNetMacro", e.macros);
  EmitEvaluation(out, e);
  int firstRun = -1;
  for (size_t i = 0; i < b.runCalls.size(); ++i)
    if (b.runCalls[i].instance == b.firstCall) firstRun = int(i);
  out << "\nModelData Data = {ParamInfo, " << b.entries.size() << ", IntegerParamArray, "
      << b.integers << ", RealParamArray, " << b.reals << ", TextParamArray, " << b.texts
      << ", nullptr, " << b.numVariables << ", nullptr, " << b.numExplicit << ", nullptr, 0};\n\n"
      << "const QorNetworkTables Tables = {\"" << net.name << "\", " << b.numExplicit << ", "
      << b.numUnknowns << ", " << b.numVariables << ", StateMap, is_constraint, " << b.fixed.size()
      << ", FIXED, &Data, RealStores, " << b.realStores << ", IntegerStores, " << b.intStores
      << ", Types, " << net.types.size() << ", Instances, " << net.instances.size()
      << ", InitCalls, " << b.initCalls.size() << ", InitArgs, RunCalls, " << b.runCalls.size()
      << ", RunArgs, " << firstRun << ", MacroCalls, " << e.macros.size() << ", MacroArgs, Equations, "
      << e.equations.size() << ", EvalSteps, " << e.steps.size() << ", ColumnSteps, ColumnStart};\n\n"
      << "}  // namespace\n\n"
      << "extern \"C\" const QorNetworkTables *" << Symbol(b) << "(void) { return &Tables; }\n";
  return out.str();
}

void EmitTables(const BuiltNetwork &b, const EvalList &e, const std::string &dir) {
  // Every text first: a refusal leaves the folder as it was.
  const std::string &name = b.net->name;
  const std::pair<std::string, std::string> files[] = {
      {name + "tables.h", TablesHeader(b)},
      {name + "tables.cpp", TablesSource(b, e)},
      {name + "circuit.h", CircuitHeader(b, e)},
      {name + "circuit.cpp", CircuitSource(b, e)}};
  std::filesystem::create_directories(dir);
  for (const auto &[file, text] : files) WriteIfChanged(std::filesystem::path(dir) / file, text);
}

}  // namespace qornet
