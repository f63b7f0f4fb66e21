// Test helper: the binary results file as written (record count R, variable
// count N, then each record's time and variables).
#ifndef QOR_TEST_RESULTS_READER_H
#define QOR_TEST_RESULTS_READER_H

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace qortest {

// The results file as written: R, N, and each record's time and variables.
struct ResultsFile {
  int32_t records = -1;
  int32_t n = 0;
  std::vector<std::vector<double>> rows;
};

inline ResultsFile ReadResults(const std::string &path) {
  ResultsFile file;
  std::ifstream in(path, std::ios::binary);
  int32_t header[2];
  if (!in.read(reinterpret_cast<char *>(header), sizeof header)) return file;
  file.records = header[0];
  file.n = header[1];
  if (file.n <= 0) return file;  // only files that save every variable
  for (int32_t r = 0; r < file.records; ++r) {
    std::vector<double> row(static_cast<size_t>(file.n) + 1);
    if (!in.read(reinterpret_cast<char *>(row.data()), static_cast<std::streamsize>(row.size() * 8)))
      break;
    file.rows.push_back(row);
  }
  return file;
}

}  // namespace qortest
#endif
