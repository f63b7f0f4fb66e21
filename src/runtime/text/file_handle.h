// A C stream that closes itself.
#ifndef QOR_FILE_HANDLE_H
#define QOR_FILE_HANDLE_H

#include <cstdio>
#include <memory>

namespace qor {

struct FileCloser {
  void operator()(FILE *file) const {
    if (file != nullptr) std::fclose(file);
  }
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;

// Opens the named file; an empty handle when there is no name or it does not open.
inline FileHandle OpenFile(const char *name, const char *mode) {
  return FileHandle(name != nullptr ? std::fopen(name, mode) : nullptr);
}

}  // namespace qor
#endif
