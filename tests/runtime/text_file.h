// Test helper of the readers' tests: a temporary file holding the given bytes,
// open for reading from the start, removed with the object.
#ifndef QOR_TEST_TEXT_FILE_H
#define QOR_TEST_TEXT_FILE_H

#include <cstdio>
#include <string>

namespace qortest {

struct TextFile {
  FILE *f = nullptr;
  explicit TextFile(const std::string &content) {
    f = std::tmpfile();
    std::fwrite(content.data(), 1, content.size(), f);
    std::rewind(f);
  }
  ~TextFile() { std::fclose(f); }
  TextFile(const TextFile &) = delete;
  TextFile &operator=(const TextFile &) = delete;

  // What is left to read.
  std::string Rest() {
    std::string rest;
    for (int c; (c = std::getc(f)) != EOF;) rest += static_cast<char>(c);
    return rest;
  }
};

}  // namespace qortest
#endif
