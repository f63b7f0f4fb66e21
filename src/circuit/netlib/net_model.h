// The network as read from its .net files: submodel types with their ports,
// variables and argument lists, the instances with their global and per-type
// numbers, the order of initialisation, the links between ports, and the
// implicit unknown. Every record keeps the file and line it came from, so that
// every later complaint can name it.
#ifndef QOR_NETLIB_NET_MODEL_H
#define QOR_NETLIB_NET_MODEL_H

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qornet {

struct SourcePos {
  std::string file;
  int line = 0;
  std::string where() const { return file + ":" + std::to_string(line); }
};

enum class PortKind { Signal, Thermal, TwoPhase };
const char *PortKindName(PortKind kind);

enum class Direction { In, Out };

// One variable of a type: a port variable (port >= 0) or an internal one.
struct VarDef {
  std::string name;       // "T", "Q", "H"...; internal variables by their own name
  int port = -1;          // index into TypeDef::ports, -1 for an internal variable
  Direction dir = Direction::In;
  bool conditional = false;  // a two-phase variable that exists only on some links
  bool optional = false;     // exists only on instances that ask for it ("with=")
  bool fixed = false;        // has a parameter-table entry of its own (kind 3)
};

struct PortDef {
  std::string name;
  PortKind kind = PortKind::Signal;
  std::vector<int> vars;  // indices into TypeDef::vars, in declared order
};

// Roles of a run-argument position, as the column rule needs them.
enum class Role {
  None,        // instance number, parameter or store pointer, null, flag;
               // a variable given no role (read, and perhaps written)
  In,          // read
  InConverted, // converted in place to SI and back
  InFirst,     // read on the first call of a run only
  InUnread,    // never read
  Out,         // written
  OptOut,      // written in some modes only
  Deriv,       // derivative output
  FlagRead,
  FlagUnread,
};
const char *RoleName(Role role);

// One argument position of an initialisation, run or macro call.
struct ArgToken {
  enum Kind {
    Number,      // the instance number
    RealParams, IntParams, TextParams, RealStore, IntStore,
    Flag,
    Null,        // 0
    Var,         // v: a variable slot
    State,       // y: the state vector entry of a state variable
    Deriv,       // d: the derivative entry of a state variable
    VarOrScratch,// w: the variable, or scratch doubles when the residual writes it
    Scratch,     // s
  } kind = Null;
  int var = -1;  // index into TypeDef::vars for Var, State, Deriv, VarOrScratch
  Role role = Role::None;
};

// An inline equation of the residual that a type's instance contributes: a
// published duplicate after its call, or a trivial component's equation.
struct EquationDef {
  std::string form;           // copy, neg, sum, diff, const, gain, offsetgain, vsum, rsum
  int target = -1;
  std::vector<int> sources;   // variable indices
  std::vector<int> params;    // real-parameter positions (1-based), for const/gain/offsetgain
  SourcePos pos;
};

struct MacroDef {
  int index = 0;
  int result = -1;
  std::vector<ArgToken> args;
  SourcePos pos;
};

struct TypeDef {
  std::string name;
  SourcePos pos;
  std::vector<PortDef> ports;
  std::vector<VarDef> vars;  // port variables port by port, then internals
  std::vector<int> states;   // variable indices, in declared order
  int reals = 0, integers = 0, texts = 0;
  int realStore = 0, intStore = 0;
  bool hasReals = false, hasIntegers = false, hasTexts = false;
  bool hasRealStore = false, hasIntStore = false;
  std::vector<ArgToken> init;
  std::optional<std::vector<ArgToken>> run;
  std::vector<MacroDef> macros;
  std::vector<EquationDef> equations;
  bool takesFlag() const;
  std::string initFunction() const;
  std::string runFunction() const;
  std::string macroFunction(int k) const;
  int findPort(const std::string &name) const;
  int findVar(const std::string &qualified) const;
  std::string varName(int var) const;  // "p1.T" or "mass"
};

struct Instance {
  int global = 0;
  std::string type;
  int typeIndex = -1;
  int number = 0;  // per-type number, from 1
  std::vector<std::string> with;  // optional variables it has
  std::string role;               // the one-line role comment
  SourcePos pos;
};

struct PortRef {
  std::string type;
  int number = 0;
  std::string port;
  int instance = -1;  // global number, once resolved
  int portIndex = -1;
  std::string text() const;
};

struct Link {
  PortRef a, b;
  SourcePos pos;
};

struct InstanceRef {
  std::string type;
  int number = 0;
  int instance = -1;
  SourcePos pos;
};

// "init TYPE A-B" as written, expanded once the instances are known.
struct InitRange {
  std::string type;
  int first = 0, last = 0;
  SourcePos pos;
};

// "place TYPE K VAR first | before TYPE K | after TYPE K": the data places the
// inline equation that sets VAR of the instance next to a run call.
struct Placement {
  enum Mode { First, Before, After } mode = First;
  int instance = -1;  // owner of the equation
  std::string var;
  int anchor = -1;    // the run call's instance
  SourcePos pos;
};

struct Network {
  std::string name;  // the circuit name, "quentorix_"
  std::vector<TypeDef> types;
  std::map<std::string, int> typeIndex;
  std::vector<Instance> instances;
  std::vector<InitRange> initRanges;
  std::vector<InstanceRef> initOrder;  // expanded from initRanges
  std::vector<Link> links;
  // "negate": the signal of port b is minus the signal of port a, an inline
  // equation that belongs to a's instance (a value published negated for a
  // component elsewhere). The two ports stay unlinked.
  std::vector<Link> negations;
  std::vector<Placement> placements;
  std::optional<InstanceRef> implicitOwner;
  std::string implicitVar;
  SourcePos implicitPos;
  std::optional<InstanceRef> firstCall;  // the call every Jacobian column takes first
  bool firstCallNone = false;
  int wired = -1;            // links are complete up to this global number; -1 all
  std::string waiversFile;   // resolved path, or empty
  SourcePos namePos;
};

}  // namespace qornet

#endif
