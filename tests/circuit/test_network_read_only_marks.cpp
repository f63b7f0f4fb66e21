// Which variable arguments the generated tables mark as only read: a Jacobian
// column saves and puts back every variable its steps are handed except
// those, so a mark on an argument the call may write leaves that variable
// changed after the column. One row per way an argument is written in the
// network data, on a small network made for it.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "circuit/netlib/net_emit.h"
#include "circuit/netlib/net_eval.h"
#include "net_test_support.h"

namespace {

// TSRC writes the values TROLES reads; TROLES hands each of its variables
// to its run, its macro piece and its initialisation in one way each.
constexpr const char *kRolesNet = R"(type TSRC
internal a:out b:out c:out d:out e:out m:out
params - - -
stores - -
init n
run n v:a=out v:b=out v:c=out v:d=out v:e=out v:m=out
end

type TROLES
port p signal a:in b:in c:in d:in e:in m:in
internal o:out q:out w:out r:out
state r
params - - -
stores - -
init n y:r v:p.a
run n v:p.a=in v:p.b=first v:p.c=unread v:p.d=conv v:o=out v:q=opt w:w d:r v:p.e=in w:o
macro 0 p.m n v:p.e
end

network qorroles_
inst 0 TSRC 1
inst 1 TROLES 1
init TSRC 1
init TROLES 1
)";

struct EmittedArg {
  std::string kind;
  int mark = -1;
};

// The arguments of one emitted array ("Run", "Macro", "Init") with their
// marks, in order.
std::vector<EmittedArg> EmittedArgs(const std::string &source, const std::string &prefix) {
  const size_t begin = source.find("QorNetArg " + prefix + "Args[");
  const size_t end = source.find("};", begin);
  std::vector<EmittedArg> args;
  if (begin == std::string::npos || end == std::string::npos) return args;
  const std::string block = source.substr(begin, end - begin);
  static const std::regex item(R"(\{(QOR_NET_ARG_[A-Z_]+), -?\d+, (\d)\})");
  for (std::sregex_iterator it(block.begin(), block.end(), item), last; it != last; ++it)
    args.push_back({(*it)[1].str(), std::stoi((*it)[2].str())});
  return args;
}

TEST(ReadOnlyMarks, OnlyArgumentsTheCallNeverWritesAreMarked) {
  const auto n = nettest::Number({nettest::WriteScratch("roles.net", kRolesNet)});
  const qornet::EvalList e = qornet::BuildEvalList(n->built);
  const std::string source = qornet::TablesSource(n->built, e);
  ASSERT_EQ(n->built.runCalls.size(), 2u);
  const size_t first = n->built.runCalls[0].args.size();  // TROLES follows TSRC

  struct Row {
    const char *array;
    size_t position;  // in the array
    const char *argument;
    const char *kind;
    int mark;
    const char *why;
  };
  const Row rows[] = {
      {"Run", first + 0, "v:p.a=in", "QOR_NET_ARG_VARIABLE", 1, "read"},
      {"Run", first + 1, "v:p.b=first", "QOR_NET_ARG_VARIABLE", 1, "read on a run's first call only"},
      {"Run", first + 2, "v:p.c=unread", "QOR_NET_ARG_VARIABLE", 1, "never touched"},
      {"Run", first + 3, "v:p.d=conv", "QOR_NET_ARG_VARIABLE", 0,
       "written twice: to SI units and back, which need not give back its bits"},
      {"Run", first + 4, "v:o=out", "QOR_NET_ARG_VARIABLE", 0, "written"},
      {"Run", first + 5, "v:q=opt", "QOR_NET_ARG_VARIABLE", 0, "written in some modes"},
      {"Run", first + 6, "w:w (a slot nothing else writes)", "QOR_NET_ARG_VARIABLE", 0,
       "a pair without a role: the call may write it"},
      {"Run", first + 7, "d:r", "QOR_NET_ARG_DERIVATIVE", 0, "no variable"},
      {"Run", first + 8, "v:p.e=in", "QOR_NET_ARG_VARIABLE", 1, "read, after a derivative"},
      {"Run", first + 9, "w:o (a slot the call writes)", "QOR_NET_ARG_SCRATCH", 0, "scratch"},
      {"Macro", 0, "v:p.e (a macro piece's argument)", "QOR_NET_ARG_VARIABLE", 0,
       "no role: nothing is known, the piece may write it"},
      {"Init", 1, "v:p.a (an initialisation's argument)", "QOR_NET_ARG_VARIABLE", 0,
       "no role: the initialisation may write it"},
  };
  for (const char *array : {"Run", "Macro", "Init"}) {
    const std::vector<EmittedArg> args = EmittedArgs(source, array);
    ASSERT_FALSE(args.empty()) << array;
    for (const Row &row : rows) {
      if (std::string(row.array) != array) continue;
      ASSERT_LT(row.position, args.size()) << row.argument;
      EXPECT_EQ(args[row.position].kind, row.kind) << row.argument;
      EXPECT_EQ(args[row.position].mark, row.mark) << row.argument << ": " << row.why;
    }
  }
  // The writer's outputs are its own, and marked as written.
  for (size_t k = 0; k < first; ++k) EXPECT_EQ(EmittedArgs(source, "Run")[k].mark, 0) << k;
}

}  // namespace
