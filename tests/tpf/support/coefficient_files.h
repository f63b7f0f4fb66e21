// Data files of the user ranks, written into the run's directory under a name
// of their own: the table reader serves a second read of a name from its
// cache, so one name holds one content. Coefficient files are 0D tables; law
// files and others are text.
#ifndef QOR_TEST_TPF_COEFFICIENT_FILES_H
#define QOR_TEST_TPF_COEFFICIENT_FILES_H

#include <fstream>
#include <string>
#include <vector>

#include "tpf_fixture.h"

namespace qortest {

// A text file of the run's directory, written byte for byte (line ends as
// given); returns its path.
inline std::string WriteText(const TpfRun &tpf, const std::string &name, const std::string &text) {
  const std::string path = (tpf.run.directory() / name).string();
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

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
