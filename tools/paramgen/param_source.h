// The readable parameter source of a network: defaults per submodel type,
// values per role (instances whose role comment in the network holds a text)
// and exceptions per instance, every value with its unit and its reason, and
// the run settings. Format: examples/quentorix/params/README.md.
#ifndef QOR_PARAMGEN_PARAM_SOURCE_H
#define QOR_PARAMGEN_PARAM_SOURCE_H

#include <string>
#include <vector>

#include "circuit/netlib/net_model.h"

namespace qorparam {

using qornet::SourcePos;

// The kinds of parameter-table entries, in the words the source and the
// listing use.
enum class Kind { Integer, Real, Text, Fixed, State };
const char *KindWord(Kind kind);

// A value as written (the parameter file receives this text unchanged) with
// the reason given for it.
struct Value {
  std::string text;
  std::string reason;
  SourcePos pos;
};

// One entry of a type: integers, reals and texts in array order; fixed
// variables and states by their variable name in the network's types.
struct Declaration {
  Kind kind = Kind::Real;
  std::string name;
  std::string unit;
  Value value;
};

struct TypeBlock {
  std::string type;
  std::vector<Declaration> decls;
  SourcePos pos;
};

struct Setting {
  std::string name;
  Value value;
};

// "role TYPE "text"": the instances of TYPE whose role comment contains text.
struct RoleBlock {
  std::string type;
  std::string match;
  std::vector<Setting> sets;
  SourcePos pos;
};

// "inst TYPE 1-3,7": the listed per-type instance numbers.
struct InstanceBlock {
  std::string type;
  std::vector<int> numbers;
  std::vector<Setting> sets;
  SourcePos pos;
};

// The run-settings file: its reals, then its integers, in file order.
struct SimBlock {
  std::vector<Declaration> reals, integers;
  SourcePos pos;
  bool present = false;
};

struct ParamSource {
  std::vector<TypeBlock> types;
  std::vector<RoleBlock> roles;
  std::vector<InstanceBlock> instances;
  // "steady TYPE 1-3,7": values of a stabilised operating point, written by
  // paramgen --steady-from; they take precedence over every other level.
  std::vector<InstanceBlock> steady;
  SimBlock sim;
};

// Reads every file in the given order; bad lines throw qornet::NetDataError
// naming file and line.
ParamSource ReadParamSource(const std::vector<std::string> &files);

}  // namespace qorparam

#endif
