// Coefficient files of the user ranks, written as 0D tables into the run's
// directory under a name of their own: the table reader serves a second read
// of a name from its cache, so one name holds one content.
#ifndef QOR_TEST_TPF_COEFFICIENT_FILES_H
#define QOR_TEST_TPF_COEFFICIENT_FILES_H

#include <fstream>
#include <string>
#include <vector>

#include "tpf_fixture.h"

namespace qortest {

inline std::string WriteCoefficients(const TpfRun &tpf, const std::string &name,
                                     const std::vector<double> &values) {
  const std::string path = (tpf.run.directory() / name).string();
  std::ofstream file(path);
  file.precision(17);
  file << "# Table format: 0D\n";
  for (double v : values) file << v << "\n";
  return path;
}

}  // namespace qortest
#endif
