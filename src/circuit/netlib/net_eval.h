// The residual's evaluation list and the Jacobian column lists derived from
// it. The run calls keep the order of initialisation; copies stand as early
// as their sources allow, the other equations of a component without a run
// function at its turn, and a component with macro pieces evaluates its
// pieces and own equations as one block when a step reads one of them,
// unless the network data places an equation. After the call producing the
// implicit unknown come the implicit row and the reset of its slot.
#ifndef QOR_NETLIB_NET_EVAL_H
#define QOR_NETLIB_NET_EVAL_H

#include <string>
#include <vector>

#include "circuit/netlib/net_build.h"

namespace qornet {

// One inline equation of the residual, resolved to slots.
struct Equation {
  std::string form;          // copy, neg, sum, diff, const, gain, offsetgain, vsum, rsum
  int target = -1;
  int var = -1;              // the target's variable index in the owning type (-1: a negated link)
  std::vector<int> sources;  // slots, in operand order
  std::vector<int> params;   // real-parameter positions of the owning instance (1-based)
  int instance = -1;         // owning instance (global number)
  SourcePos pos;             // the type's eq record
};

struct Step {
  enum Kind { Run, Macro, Eq, ImplicitRow, ImplicitReset, StateStore, Row } kind = Run;
  int index = 0;  // into runCalls, macros or equations; the unknown for the others
};

struct EvalList {
  std::vector<Call> macros;         // every macro piece, result slot included
  std::vector<Equation> equations;  // every inline equation
  std::vector<Step> steps;          // the residual after the scatter
  std::vector<std::vector<Step>> columns;  // one per unknown
};

// Throws NetDataError for a variable written by two steps, a step reading a
// variable before its producer (the implicit slot excepted), or a placement
// the data asks for that breaks either.
EvalList BuildEvalList(const BuiltNetwork &b);

std::string StepText(const BuiltNetwork &b, const EvalList &e, const Step &step);
std::string EvalOrderText(const BuiltNetwork &b, const EvalList &e);    // one step per line
std::string ColumnText(const BuiltNetwork &b, const EvalList &e, int c);  // "; "-separated
std::string ColumnsText(const BuiltNetwork &b, const EvalList &e);      // "<c>: <list>" lines

}  // namespace qornet

#endif
