#include "circuit/engine/circuit_entry.h"

#include <cstdlib>

namespace qorcircuit {

void PreInitialize(GlobalSystem *, double *) {}

void EndOfSimulation(GlobalSystem *) {}

// An empty list is still a heap list: the caller frees whatever it gets.
void getPortNames(int *inputCount, int *outputCount, char ***inputNames, char ***outputNames) {
  if (inputCount != nullptr) {
    *inputCount = 0;
    if (inputNames != nullptr) *inputNames = static_cast<char **>(std::malloc(0));
  }
  if (outputCount != nullptr) {
    *outputCount = 0;
    if (outputNames != nullptr) *outputNames = static_cast<char **>(std::malloc(0));
  }
}

}  // namespace qorcircuit
