// The steady start: the last record of a stabilising run turned into "steady"
// blocks of the parameter source, so that the next run starts where the
// stabilising run ended.
#ifndef QOR_PARAMGEN_STEADY_START_H
#define QOR_PARAMGEN_STEADY_START_H

#include <string>
#include <vector>

#include "param_table.h"

namespace qorparam {

// One record of a results file: its time and the value of every variable
// slot it saved (slots it did not save are absent).
struct ResultsRecord {
  double time = 0.0;
  std::vector<double> values;  // by slot
  std::vector<bool> saved;     // by slot
};

// The last record of a results file (header: record count and variable
// count, negative when a list of saved slots follows; then records of the
// time and the values). Throws std::runtime_error for a file that cannot be
// read, holds no record, is cut short or saves a slot the network lacks.
ResultsRecord ReadLastRecord(const std::string &path, int numVariables);

// The parameter source text of the steady start:
// - every state takes its value in the record;
// - volumes whose initialisation computes their state from start parameters
//   get those parameters (pressure and vapour fraction or temperature, or
//   pressure and level), so that the initialisation gives back the state;
// - every controller's setpoint constant becomes the value its measured
//   input had, divided by the gains between the constant and the controller,
//   so that each controller starts with no error; its integral becomes the
//   output it delivered and its derivative filter starts at rest, so that it
//   goes on delivering that output;
// - a controller that ended at an output limit keeps its setpoint and takes
//   its stabilised states (its error holds it on the limit) and adds a line
//   to notes (when given): such a start is steady only if the plant keeps it
//   there.
// Throws std::runtime_error naming the variable for a slot the record lacks
// or a value that is not finite.
std::string SteadyText(const ParamTable &table, const ResultsRecord &record,
                       const std::string &resultsName,
                       std::vector<std::string> *notes = nullptr);

}  // namespace qorparam

#endif
