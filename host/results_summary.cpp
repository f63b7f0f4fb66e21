#include "results_summary.h"

#include <cstdint>
#include <cstdio>
#include <fstream>

namespace qorhost {

namespace {

// Reads the double at `offset`, or nothing if the stream stops short.
bool ReadDoubleAt(std::istream &in, int64_t offset, double &value) {
  in.clear();
  in.seekg(offset);
  return static_cast<bool>(in.read(reinterpret_cast<char *>(&value), sizeof value));
}

}  // namespace

std::string ResultsSummary(std::istream &in, const std::string &name) {
  int32_t header[2] = {0, 0};
  if (!in.read(reinterpret_cast<char *>(header), sizeof header))
    return "summary: cannot read " + name + "\n";
  const int32_t records = header[0], n = header[1];
  char text[160];
  std::snprintf(text, sizeof text, "summary: R = %d, N = %d", records, n);
  std::string line = text;
  if (records > 0) {
    in.seekg(0, std::ios::end);
    const int64_t length = in.tellg();
    // Sizes in 64 bits: the saved count reaches 2^31 and a record's bytes
    // 2^34, so R records of them are bounded by the file's length before any
    // product of the header's values is formed.
    const int64_t saved = n < 0 ? -static_cast<int64_t>(n) : n;
    const int64_t headerBytes = 8 + (n < 0 ? 4 * saved : 0);
    const int64_t recordBytes = 8 * (1 + saved);
    const int64_t lastBytes = length - headerBytes - 8;  // room after the first time
    double first = 0.0, last = 0.0;
    const bool whole = length >= 0 && lastBytes >= 0 && records - 1 <= lastBytes / recordBytes &&
                       ReadDoubleAt(in, headerBytes, first) &&
                       ReadDoubleAt(in, headerBytes + (records - 1) * recordBytes, last);
    if (whole) {
      std::snprintf(text, sizeof text, ", first t = %.10g, last t = %.10g", first, last);
      line += text;
    } else {
      line += ", records cut short";
    }
  }
  return line + "\n";
}

std::string ResultsSummaryOfFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return ResultsSummary(in, path);
}

}  // namespace qorhost
