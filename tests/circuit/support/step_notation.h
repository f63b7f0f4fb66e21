// A compiled step of a network's tables in netgen's step notation (the
// notation of --order eval, --column and --columns), so the tables a library
// carries can be compared with what netgen answers for the same data.
#ifndef QOR_TESTS_CIRCUIT_STEP_NOTATION_H
#define QOR_TESTS_CIRCUIT_STEP_NOTATION_H

#include <cctype>
#include <string>

#include "circuit/engine/network_tables.h"

namespace qortest {

inline std::string StepNotation(const QorNetworkTables &t, const QorNetStep &s) {
  // Built by appending: GCC 12 misreads a literal prepended to a temporary
  // string as an overlapping copy (-Wrestrict) once it inlines the insert.
  auto V = [](int slot) { return std::string("V").append(std::to_string(slot)); };
  auto unitSum = [&](const QorNetEquation &q, const char *k) {
    std::string sum = std::string("(").append(V(q.sources[0])) + "*" + k + "+" +
                      V(q.sources[1]) + "*" + k + ")";
    if (q.numSources == 3) sum = std::string("(").append(sum) + "+" + V(q.sources[2]) + "*" + k + ")";
    return sum + "/" + k;
  };
  switch (s.kind) {
    case QOR_NET_STEP_RUN: {
      const QorNetCall &c = t.runCalls[s.index];
      return std::string(t.types[t.instances[c.instance].type].runFunction) + " " +
             std::to_string(t.instances[c.instance].number);
    }
    case QOR_NET_STEP_MACRO: {
      const QorNetMacro &m = t.macros[s.index];
      std::string name = t.types[t.instances[m.instance].type].name;
      for (char &ch : name) ch = char(std::tolower(static_cast<unsigned char>(ch)));
      return name + "_macro" + std::to_string(m.macro) + "_ " +
             std::to_string(t.instances[m.instance].number) + " -> " + V(m.result);
    }
    case QOR_NET_STEP_EQUATION: {
      const QorNetEquation &q = t.equations[s.index];
      const std::string p1 = "p" + std::to_string(q.params[0]);
      const std::string p2 = "p" + std::to_string(q.params[1]);
      const std::string target = V(q.target) + ":=";
      switch (q.form) {
        case QOR_NET_EQ_COPY: return target + V(q.sources[0]);
        case QOR_NET_EQ_NEG: return target + "-" + V(q.sources[0]);
        case QOR_NET_EQ_SUM:
          if (q.numSources == 2) return target + V(q.sources[0]) + "+" + V(q.sources[1]);
          return target + "(" + V(q.sources[0]) + "+" + V(q.sources[1]) + ")+" + V(q.sources[2]);
        case QOR_NET_EQ_DIFF: return target + V(q.sources[0]) + "-" + V(q.sources[1]);
        case QOR_NET_EQ_CONST: return target + p1;
        case QOR_NET_EQ_GAIN: return target + p1 + "*" + V(q.sources[0]);
        case QOR_NET_EQ_OFFSET_GAIN: return target + "(" + V(q.sources[0]) + "-" + p1 + ")*" + p2;
        case QOR_NET_EQ_VOLUME_SUM: return target + unitSum(q, "1e-06");
        case QOR_NET_EQ_RATE_SUM: return target + unitSum(q, "1.66666666666667e-05");
        default: return "form " + std::to_string(q.form);
      }
    }
    case QOR_NET_STEP_IMPLICIT_ROW:
    case QOR_NET_STEP_ROW: return "row " + std::to_string(s.index);
    case QOR_NET_STEP_IMPLICIT_RESET:
    case QOR_NET_STEP_STATE_STORE: return V(t.StateMap[s.index]) + ":=y" + std::to_string(s.index);
    default: return "kind " + std::to_string(s.kind);
  }
}

// The column lists of the tables as netgen --columns prints them.
inline std::string ColumnsNotation(const QorNetworkTables &t) {
  std::string columns;
  for (int c = 0; c < t.numUnknowns; ++c) {
    columns += std::to_string(c) + ":";
    for (int i = t.columnStart[c]; i < t.columnStart[c + 1]; ++i)
      columns += (i == t.columnStart[c] ? " " : "; ") + StepNotation(t, t.columnSteps[i]);
    columns += "\n";
  }
  return columns;
}

}  // namespace qortest

#endif
