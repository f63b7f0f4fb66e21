// A load of the parameter file that says where it stopped, for the message of
// a start-up that ends on a bad or short file.
#ifndef QOR_PARAMETER_LOAD_H
#define QOR_PARAMETER_LOAD_H

#include <string>

#include "model/parameters.h"

namespace qor {

// The result code of a load and, when it stopped at an entry, that entry
// (from 0; the file's line is entry + 1) and the table's entry count.
struct ParameterLoad {
  int code;
  int entry;  // -1 when the loading stopped before any entry
  int entries;
};

// Loads the file as LoadParameterFromFile does, saying where it stopped.
ParameterLoad LoadParameterFile(const char *path, ModelData *data);
// The text of a failed load: GetParamErrorMsg's text (at most 639
// characters), then on a line of its own the entry and line where reading
// stopped; for a file that ends too soon, also the number of values expected.
std::string ParameterLoadMessage(const ParameterLoad &load);

}  // namespace qor
#endif
