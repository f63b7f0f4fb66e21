// Whole files as text, for tests that compare a file byte for byte.
#ifndef QOR_TEST_TEXT_FILE_H
#define QOR_TEST_TEXT_FILE_H

#include <fstream>
#include <sstream>
#include <string>

namespace qortest {

// The file's bytes; empty when it does not open.
inline std::string ReadText(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteText(const std::string &path, const std::string &text) {
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace qortest

#endif
